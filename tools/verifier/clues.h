// The clue verifier: proves score mode's clues as the level verifier proves
// the campaign. For every clue of the score scene's deck:
//
//   - its content is sound: exactly one target coconut (IsLoadClue) whose
//     Clue link is the clue's own root, a ClueDetector marking that target,
//     every coconut with a circle collider and inside the first screen;
//   - some throw from the slingshot bursts the target without touching
//     another coconut first (searched in the real score scene, with the
//     ballistic model's proposals first, at several waits for blinking
//     coconuts and turning rings);
//   - no throw of a grid over the whole pull range leaves a ball resting
//     without reaching a coconut or a trigger: in score mode such a ball
//     stalls the game until the countdown runs out;
//   - how forgiving the found throw is (the share of 12 nearby throws that
//     still hit: pull point moved by +-0.03 and +-0.06, release 1 and 3
//     frames earlier and later).
//
// A trial loads the score scene with the deck set to the one clue, stops the
// countdown (a long hang check must not end the game) and drives the
// pointer as a player would.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/render/sdl_ptr.h"
#include "tools/verifier/session.h"

namespace verifier {

struct ClueSource {
    int index = 0;             // 1-based position in the scene's deck
    std::string templatePath;  // "Clues/Clue3"
};

struct ClueOptions {
    int threads = 2;          // 0: on the calling thread
    double hangSeconds = 20;  // a flight longer than this is a fault
    bool forgiveness = true;
    bool hangCheck = true;
    std::filesystem::path assetRoot;  // empty: the shipped assets
};

struct NutInfo {
    std::string name;
    eng::Vec2 position;
    float radius = 0.44f;
    bool target = false, ring = false, blink = false;
};

struct ClueReport {
    ClueSource source;
    bool started = false;
    eng::Vec2 bandCentre{}, waitPoint{};
    std::vector<NutInfo> nuts;
    int target = -1;  // index into nuts
    bool solved = false;
    ThrowSpec solution;
    long long pressFrame = 0;    // frames from the scene start to the press
    long long contactFrame = 0;  // ... to the target's burst
    double forgiveness = 0;      // 0..1
    double difficulty = 10;      // 10 x the share of nearby throws that miss
    double slowestFlight = 0;    // seconds, release to the end of the flight, over the grid
    long long trials = 0;
    std::vector<std::string> faults;  // "clue 3 (Clues/Clue3): ..."
    bool passed() const { return started && solved && faults.empty(); }
    int decoys() const { return static_cast<int>(nuts.size()) - (target >= 0 ? 1 : 0); }
};

// The deck of the score scene, in its order.
std::vector<ClueSource> SceneClues(const std::filesystem::path& assetRoot = {});

std::vector<ClueReport> VerifyClues(const std::vector<ClueSource>& clues, const ClueOptions& o);

// The second look at a clue that passed: every throw of the grid (grid.h)
// must end the ball's turn within its time limit. One line per resting
// place ("clue 3 (Clues/Clue3): the check missed a resting ball: ..."),
// with the number of throws and of rests.
struct GridSpec;
struct ProofCheck;
ProofCheck CheckClue(const ClueReport& r, const GridSpec& g);

// clue, coconuts, decoys, features, forgiveness, difficulty, slowest flight.
void PrintClueTable(const std::vector<ClueReport>& reports, std::ostream& out);

// The smallest seed in [1, maxSeed] for which the game's shuffle deals the
// clue at `index` (1-based) first from a deck of `count`; 0 when none.
unsigned long long SeedDealingFirst(int index, int count, unsigned long long maxSeed = 100000);

struct ClueReplay {
    int index = 0;
    unsigned long long seed = 0;
    std::filesystem::path file;
};

// The script that bursts the clue's target when the game deals it first.
std::string ClueReplayText(const ClueReport& r, unsigned long long seed);
// Writes DIR/clueN.txt for every solved clue.
std::vector<ClueReplay> WriteClueReplays(const std::vector<ClueReport>& reports, int deckSize,
                                         const std::filesystem::path& dir);
// Runs it through app::Run headless (`--scene Score --seed S --script FILE`).
bool RunClueReplay(const ClueReplay& replay, const std::filesystem::path& dataDir,
                   const std::filesystem::path& assetRoot, std::string* why = nullptr);

// The clue as the player first sees it: the score scene dealing it, drawn
// headless after 30 frames, w x h pixels. Empty when it cannot be drawn.
eng::SurfacePtr DrawClue(const ClueSource& clue, int w, int h);

}  // namespace verifier
