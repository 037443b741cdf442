// A spread of throws over the slingshot's whole reach, played in the real
// level scene: every launch angle of a fine grid at each of a few pulls,
// from any states of a level, each throw flown to the end of its turn (or
// a time limit). What each throw did is kept, for whatever a caller counts:
// the balls left at rest (CheckProof), the share of throws that win, ...
//
//   GridSpec g;                                   // 1..179 degrees by 2, 3 pulls
//   auto throws = PlayGrid(source, {GridState{}}, g);
//   for (const GridThrow& t : throws) if (t.result.kind == ThrowResult::Kind::Hang) ...;
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "tools/verifier/model.h"
#include "tools/verifier/session.h"
#include "tools/verifier/verifier.h"

namespace verifier {

struct GridSpec {
    float angleFrom = 1, angleTo = 179, angleStep = 2;  // launch angles, degrees
    std::vector<float> pulls = {1.02f, 1.11f, 1.19f};   // pull lengths (the reach is 1..1.2)
    std::vector<int> waits = {0};                       // frames after the ball is ready
    double flightSeconds = 20;                          // a turn not over by then: the ball rests
    int threads = 2;                                    // 0: on the calling thread
    // Optional, outlives the call: once it holds, the throws not begun are
    // skipped (their results stay NoThrow).
    const std::atomic<bool>* cancel = nullptr;
};

// Where the grid is thrown from: the throws that lead there (each bursts
// its target), the game's target choices for them, and the pot highlighted
// next (an index into the level's pots, as in a CaseSolution's order).
struct GridState {
    std::vector<int> choices;
    std::vector<ThrowSpec> throws;
    std::vector<int> targets;  // one per throw, then the next target (-1: not known)
};

struct GridThrow {
    int state = 0;  // index into the states given
    Aim aim;
    ThrowSpec spec;
    ThrowResult result;  // Hit: the highlighted pot burst and nothing else
};

// The pull points of the grid about the band centre, angle by angle.
std::vector<ThrowSpec> GridThrows(eng::Vec2 bandCentre, const GridSpec& g);

// Plays every throw of the grid from every state, each in a fresh world.
// A state whose throws do not replay yields throws of Kind::NoThrow.
// Deterministic: the same level, states and grid give the same results.
std::vector<GridThrow> PlayGrid(const LevelSource& level, const std::vector<GridState>& states,
                                const GridSpec& g);

// The states a proven level's first case passes through: the start and
// the state after each of its throws but the last.
std::vector<GridState> CaseStates(const LevelReport& r);

// A second look at a level the verifier passed: the grid from the states
// of its first case must leave no ball at rest. One line per resting place
// ("level 7: the proof missed a resting ball: a throw from (x, y) (at 80
// degrees, pull 1.18) rests at (x, y) after 20 s"), empty when none.
struct ProofCheck {
    std::vector<std::string> faults;
    std::vector<FaultDetail> details;  // CheckProof: one Rest detail per line of `faults`
    long long throws = 0, rests = 0;
};
ProofCheck CheckProof(const LevelReport& r, const GridSpec& g);

}  // namespace verifier
