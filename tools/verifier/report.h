// What the verifier writes: the table, the difficulty chart, the contact
// sheet of all layouts, and one replay script per won case, each checked by
// running it through the game's own script runner.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/verifier/clues.h"
#include "tools/verifier/verifier.h"

namespace verifier {

// level, pots, balls, features, cases won/total, difficulty, slowest flight.
void PrintTable(const std::vector<LevelReport>& reports, std::ostream& out);

// A bar chart of difficulty (0..10) per level, with axes and tick labels.
// Score mode's clues follow the levels, in blue, numbered by their place in
// the deck.
bool WriteDifficultyChart(const std::vector<LevelReport>& reports, const std::filesystem::path& png,
                          const std::vector<ClueReport>& clues = {});

// Every layout as the player first sees it (drawn headless after 30 frames),
// `tileW` x `tileH` pixels each, 8 to a row; then every clue in the score
// scene (its number on yellow).
bool WriteContactSheet(const std::vector<LevelSource>& levels, const std::filesystem::path& png,
                       int tileW = 320, int tileH = 180, const std::vector<ClueSource>& clues = {});

struct ReplayScript {
    int level = 0;
    std::string caseName;
    unsigned long long seed = 0;
    std::filesystem::path file;
};

// The smallest seed in [1, maxSeed] whose generator highlights the pots in
// the order of `choices`; 0 when there is none.
unsigned long long SeedFor(const std::vector<int>& choices, unsigned long long maxSeed = 1000000);

// The script text that wins a case when the game runs with `seed`.
std::string ReplayText(const LevelReport& report, const CaseSolution& sol, unsigned long long seed,
                       const std::string& layoutTemplate);

// Writes DIR/levelN/case-A-B-C.txt for every won case (and levelN.txt for the
// first one); returns what was written.
std::vector<ReplayScript> WriteReplays(const std::vector<LevelReport>& reports,
                                       const std::filesystem::path& dir);

// Runs FILE through app::Run headless on this thread (`--scene SCENE --seed S
// --script FILE`, in a fresh DATADIR, assets from ASSETDIR); true when it
// exits 0. `why` gets the runner's message.
bool RunSceneScript(const std::string& scene, unsigned long long seed,
                    const std::filesystem::path& file, const std::filesystem::path& dataDir,
                    const std::filesystem::path& assetDir, std::string* why = nullptr);

// Runs the script through app::Run headless (`--scene 1 --seed S --script
// FILE`) on this thread; true when it exits 0. `why` gets the runner's message.
bool RunReplay(const ReplayScript& script, const std::filesystem::path& dataDir,
               std::string* why = nullptr);

}  // namespace verifier
