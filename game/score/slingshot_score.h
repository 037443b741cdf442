// Score mode's slingshot: the pull and throw of SlingshotCore, without level
// mode's target rule (score mode's clues mark their own target).
//
// The score play controller hands it each ball, switches it on and off,
// sets slingshotState back to Idle and listens to BirdThrown; the result
// screen hides its object at the end of a game; the back-key confirmation
// switches it off while its question is open.
#pragma once

#include "game/slingshot/slingshot_core.h"

namespace game {

class SlingShotScore : public SlingshotCore {
    PLONK_COMPONENT(SlingShotScore)
  public:
    static eng::Slot<SlingShotScore> Instance;

    // Present for the controls that call it; score mode has no pot to choose.
    void HighLightPigsToDestroy() {}

    void Awake() override;
    static void Reflect(eng::TypeBuilder<SlingShotScore>& t);
};

}  // namespace game
