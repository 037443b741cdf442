/*
 * Holds the one factory that makes provers and turns a finished proof into a status line.
 * MakeProver calls whatever SetProverFactory stored last.
 */
#include "game/workshop/prover.h"

#include <cstdio>

namespace game::workshop {
namespace {
ProverFactory& Factory() {
    // Built on first use, so a call during static initialisation still finds it constructed.
    static ProverFactory f;
    return f;
}
}  // namespace

void SetProverFactory(ProverFactory f) {
    Factory() = std::move(f);
}

std::unique_ptr<Prover> MakeProver() {
    // An empty std::function throws when called, hence the test first.
    return Factory() ? Factory()() : nullptr;
}

std::string ResultLine(const ProofResult& r) {
    if (r.cancelled) return "Proof cancelled";
    // Cancelled is tested before proven, and only the first fault is worded.
    if (r.proven) return "Proven: winnable in every order, no ball can come to rest";
    if (r.faults.empty())
        return "Not proven: " + std::to_string(r.casesWon) + " of " + std::to_string(r.casesTotal) +
               " orders won";
    const ProofFault& f = r.faults.front();
    std::string order;
    // Pot numbers are stored from 0 and shown from 1: {0, 2, 1} reads "1-3-2".
    for (std::size_t i = 0; i < f.order.size(); ++i)
        order += (i ? "-" : "") + std::to_string(f.order[i] + 1);
    switch (f.kind) {
        case ProofFault::Kind::Order:
            return "Cannot be won in the order " + order + " (pots as numbered)";
        case ProofFault::Kind::Rest: {
            char pull[64];
            std::snprintf(pull, sizeof pull, "at %.0f degrees, pull %.2f,", f.angle, f.pull);
            return std::string("A throw ") + pull +
                   " leaves a ball resting (marked); press Replay to see it";
        }
        case ProofFault::Kind::Other:
            break;
    }
    return "Not proven: " + f.text;
}

}  // namespace game::workshop
