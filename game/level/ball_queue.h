// Lines up the balls waiting in the ball panel, so the player sees how many
// are left. A ball that is moving (being sent to the slingshot) or already
// in the slingshot is left alone.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class BallQueue : public eng::Component {
    PLONK_COMPONENT(BallQueue)
  public:
    eng::Vec2 spacing{-0.55f, 0};  // world units from one waiting ball to the next

    void Update() override;
    static void Reflect(eng::TypeBuilder<BallQueue>& t);
};

}  // namespace game
