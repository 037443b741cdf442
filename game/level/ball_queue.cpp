/*
 * Puts the waiting balls back in a row every frame, in child order, so the row closes up by itself
 * when a ball leaves it.
 */
#include "game/level/ball_queue.h"

#include "engine/core/tween.h"
#include "engine/physics/rigidbody2d.h"
#include "game/level/slingshot.h"

namespace game {

void BallQueue::Update() {
    SlingShot* sling = SlingShot::Instance.get();
    eng::Vec3 base = transform().position();
    int slot = 0;
    for (auto* t : transform().children()) {
        eng::Object& ball = t->gameObject();
        auto* body = ball.GetComponent<eng::Rigidbody2D>();
        bool waiting = body && body->isKinematic() && !eng::tweens::IsTweening(ball) &&
                       !(sling && sling->BirdToThrow.get() == &ball);
        if (!waiting) continue;
        ball.transform().SetPosition({base.x + spacing.x * static_cast<float>(slot),
                                      base.y + spacing.y * static_cast<float>(slot), base.z});
        // Advances for placed balls only. With spacing.x -0.55, a skipped first child leaves the
        // next two at base.x and base.x - 0.55, without a gap.
        ++slot;
    }
}

void BallQueue::Reflect(eng::TypeBuilder<BallQueue>& t) {
    t.Field("spacing", &BallQueue::spacing);
}

PLONK_REGISTER(BallQueue)

}  // namespace game
