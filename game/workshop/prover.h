// The proof of a workshop level, run away from the frame loop.
//
// The game cannot prove a level itself: the prover plays the real level
// scene many thousands of times, and it lives above the game (it runs game
// code). The executable that has one installs a factory at start-up, before
// any world runs; without one (a build without the prover) the workshop
// says that proving is not available here.
//
//   auto p = MakeProver();            // nullptr: no prover in this build
//   p->Start(layout);                 // returns at once
//   every frame: p->progress(); if (auto r = p->Poll()) ...;
//   p->Cancel();                      // Poll then reports a cancelled proof
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/workshop/layout.h"

namespace game::workshop {

struct ProofFault {
    enum class Kind {
        Order,  // no throw wins the level in this highlight order
        Rest,   // a throw leaves a ball resting
        Other,  // anything else (a pot out of view, more pots than balls)
    };
    Kind kind = Kind::Other;
    std::string text;              // the prover's own line
    std::vector<int> order;        // pot numbers from 0 in piece order: the case, or the
                                   // targets burst before the resting throw and its target
    std::vector<int> choices;      // Rest: the game's target choices that lead there
    std::vector<int> waits;        // Rest: each throw's wait (frames after the ball is ready)
    std::vector<eng::Vec2> pulls;  // Rest: each throw's pull point; the last rests
    std::vector<int> holds;
    eng::Vec2 restAt{};  // Rest: where the ball lay when time ran out
    // Rest: the resting throw as a player makes it, launch angle (degrees,
    // 90 straight up) and pull length (world units).
    float angle = 0, pull = 0;
};

struct ProofResult {
    bool proven = false;
    bool cancelled = false;
    int casesWon = 0, casesTotal = 0;
    std::vector<ProofFault> faults;  // the first is shown
    double seconds = 0;
};

class Prover {
  public:
    virtual ~Prover() = default;
    // Starts proving; a running proof is cancelled first.
    virtual void Start(const Layout& l) = 0;
    // 0..1, rising; 1 once done.
    virtual float progress() const = 0;
    virtual bool running() const = 0;
    // The result once, when the proof has ended (finished or cancelled).
    virtual std::optional<ProofResult> Poll() = 0;
    virtual void Cancel() = 0;
};

using ProverFactory = std::function<std::unique_ptr<Prover>()>;
// Set once at start-up by the executable (and by tests), before worlds run.
void SetProverFactory(ProverFactory f);
std::unique_ptr<Prover> MakeProver();

// "Proven: winnable in every order, no ball can come to rest", or the first
// fault in the player's words.
std::string ResultLine(const ProofResult& r);

}  // namespace game::workshop
