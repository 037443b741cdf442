// The level's slingshot (the pull and throw are SlingshotCore's). It also
// keeps level mode's target rule: one pot at a time is highlighted (it
// pulses; on/off pots fade out and in), chosen at random on a press when
// none is.
//
// The level play controller hands it each ball, switches it on and off, sets
// slingshotState back to Idle for the next ball and listens to BirdThrown.
// Pots append to CheckingAllCorrect and call HighLightPigsToDestroy after
// they burst.
#pragma once

#include "game/slingshot/slingshot_core.h"

namespace game {

class SlingShot : public SlingshotCore {
    PLONK_COMPONENT(SlingShot)
  public:
    static eng::Slot<SlingShot> Instance;

    // Highlights a random pot when none is highlighted.
    void HighLightPigsToDestroy();

    void Awake() override;
    static void Reflect(eng::TypeBuilder<SlingShot>& t);

  protected:
    void OnStarting() override;
    void OnIdlePress() override;
    void OnPulling() override;

  private:
    eng::Routine SetOnOff(eng::Handle<eng::Object> goanim);
};

}  // namespace game
