// The level verifier: for each level, every order in which the game can
// highlight its pots is a case; a level passes when every case can be won
// with the balls it gives, hitting only the highlighted pot each time, and
// when no throw from any state the search reaches leaves a ball at rest.
//
// The search walks a tree whose node is "these targets were burst with
// these throws; this pot is highlighted next". At each node it proposes
// pulls from the ballistic model (model.h), then a coarse grid, each at a few
// waits before the press, and confirms each in the real game (session.h).
// Nodes are tasks of a thread pool shared by all levels.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "tools/verifier/session.h"

namespace verifier {

// Shared with another thread while a search runs: the search counts its
// tasks in `posted` and `done` (done / posted rises towards 1), and drops
// the tasks it has not begun once `cancel` holds.
struct VerifyProgress {
    std::atomic<bool> cancel{false};
    std::atomic<long long> posted{0}, done{0};
};

struct VerifyOptions {
    int threads = 2;          // 0: run on the calling thread
    double hangSeconds = 20;  // a flight longer than this is a fault
    bool forgiveness = true;
    bool hangCheck = true;
    // Most throws whose forgiveness is measured per level (breadth first).
    int forgivenessBudget = 40;
    VerifyProgress* progress = nullptr;  // optional, outlives the search
};

// One case's winning input: the chooser answers and the throws.
struct CaseSolution {
    std::vector<int> choices;  // answers to the game's target choice
    std::vector<int> order;    // the pots in the order they were targets
    std::vector<ThrowSpec> throws;
    std::vector<long long> pressFrames;  // absolute frame of each press
};

// What a fault is about, for showing it on the layout.
struct FaultDetail {
    enum class Kind { Order, Rest, Other } kind = Kind::Other;
    std::string text;        // the line in `faults`
    std::vector<int> order;  // Order: the case; Rest: the targets up to the throw's
    // Rest: the throws that lead to the state (their chooser answers in
    // `choices`) and then the throw whose ball rests at `restAt`.
    std::vector<int> choices;
    std::vector<ThrowSpec> throws;
    eng::Vec2 restAt{};
    float angle = 0, pull = 0;  // Rest: the resting throw's launch angle (degrees) and pull
};

struct LevelReport {
    LevelSource source;
    bool started = false;
    SceneFacts facts;
    int casesTotal = 0, casesWon = 0;
    std::vector<std::string> faults;   // "level 7: ..."
    std::vector<FaultDetail> details;  // one per fault, in the same order
    std::vector<double> forgiveness;   // one per measured throw, 0..1
    double difficulty = 0;             // 0 (forgiving) .. 10 (exacting)
    double slowestFlight = 0;          // seconds, release to the end of the flight
    long long trials = 0;
    std::map<std::vector<int>, CaseSolution> solutions;  // by case order
    bool passed() const { return started && faults.empty() && casesWon == casesTotal; }
};

// "2-1-3": pots numbered from 1 in the layout's order.
std::string CaseName(const std::vector<int>& order);

std::vector<LevelReport> Verify(const std::vector<LevelSource>& levels, const VerifyOptions& o);

// The highlight answers that the game's own generator gives after
// Random::Seed(seed) for a level with `pots` pots (one choice per burst).
std::vector<int> SeededChoices(unsigned long long seed, int pots);

}  // namespace verifier
