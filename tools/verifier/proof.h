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
// layout's template goes to the trials in memory, and their data folders
// in a private folder removed when the proof ends. No such folder: the
// fault "cannot make temporary files (REASON)".
game::workshop::ProofResult ProveLayout(const game::workshop::Layout& l,
                                        const LayoutProofOptions& o = {});

// The workshop layout as the proof plays it: its level template, handed to
// the level scene in memory as level 1.
LevelSource WorkshopSource(const game::workshop::Layout& l);
// The search's options for a workshop proof on `threads` threads.
VerifyOptions WorkshopProofOptions(int threads);
// The spread of throws a workshop proof plays, once the search has passed
// the level, before it says "Proven" (44 angles, 4..176 degrees, at 2
// pulls): even angles, where the second look (GridSpec's defaults) throws
// at odd ones.
struct GridSpec;
GridSpec ProofGrid(int threads, const VerifyProgress* progress = nullptr);

// Makes game::workshop::MakeProver hand out provers that run ProveLayout
// on a thread of their own.
void InstallWorkshopProver();

}  // namespace verifier
