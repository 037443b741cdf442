/*
 * Holds the ball kinematic in Start and gives it back to physics in OnThrow, with the state set to
 * match; a missing body or collider is passed over, and the state still changes.
 */
#include "game/common/bird.h"

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace game {

void Bird::Start() {
    if (auto* body = GetComponent<eng::Rigidbody2D>()) body->SetKinematic(true);
    if (auto* circle = GetComponent<eng::CircleCollider2D>())
        circle->radius = Constants::BirdColliderRadiusBig;
    state_ = BirdState::BeforeThrown;
}

void Bird::OnThrow() {
    if (auto* body = GetComponent<eng::Rigidbody2D>()) body->SetKinematic(false);
    if (auto* circle = GetComponent<eng::CircleCollider2D>())
        circle->radius = Constants::BirdColliderRadiusNormal;
    state_ = BirdState::Thrown;
}

void Bird::Reflect(eng::TypeBuilder<Bird>& t) {
    // Getter only, so reflection reads the state without a setter.
    t.Property("State", [](const Bird& b) { return b.State(); });
}

PLONK_REGISTER(Bird)

}  // namespace game
