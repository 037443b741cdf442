// The verifier behind the game's workshop and the command line: proves one
// workshop layout, played as level 1 in the level scene, and reports its
// first fault in the workshop's terms.
//
//   verifier::InstallWorkshopProver();   // once, before any world runs
//   auto r = verifier::ProveLayout(layout, {.threads = 8});
#pragma once

#include "game/workshop/prover.h"
#include "tools/verifier/verifier.h"

namespace verifier {

struct LayoutProofOptions {
    int threads = 0;  // 0: the machine's cores less one, at least 1
    VerifyProgress* progress = nullptr;
};

// Proves on the calling thread (its pool's threads do the trials); the
// layout's template is written to a temporary file of this process.
game::workshop::ProofResult ProveLayout(const game::workshop::Layout& l,
                                        const LayoutProofOptions& o = {});

// Makes game::workshop::MakeProver hand out provers that run ProveLayout
// on a thread of their own.
void InstallWorkshopProver();

}  // namespace verifier
