// The win pop-up's stars: one to three (balls left + 1) fly from their
// starting places to their slots, at 1.0 s, 1.3 s and 1.6 s after the pop-up
// starts, each with a chime and a sparkle; then Home (and, for a campaign
// level, Next) appear. The play controller binds the buttons.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class WinningScreen : public eng::Component {
    PLONK_COMPONENT(WinningScreen)
  public:
    static eng::Slot<WinningScreen> Instance;

    int NoOfStar = 3;
    eng::Handle<eng::Object> ActualStar1, ActualStar2, ActualStar3;  // the stars that fly
    eng::Handle<eng::Object> Star1, Star2, Star3;                    // their slots
    eng::Handle<eng::Object> Home, Next;

    void Start() override;
    static void Reflect(eng::TypeBuilder<WinningScreen>& t);

  private:
    eng::Routine ShowStarAnimation(int Count);
    eng::Routine ShowParticle(eng::Handle<eng::Object> Parent);
    void Fly(int i);
    void ShowButtons();
};

}  // namespace game
