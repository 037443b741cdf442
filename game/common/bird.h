// The ball. Kinematic and pinned by code until the slingshot throws it; then
// physics flies it until a pot or an out-of-field trigger destroys it.
// Its object carries a Rigidbody2D (positive mass), a CircleCollider2D and
// the tag "Bird".
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/defs.h"

namespace game {

class Bird : public eng::Component {
    PLONK_COMPONENT(Bird)
  public:
    BirdState State() const { return state_; }

    // Called by a slingshot just before it sets the launch velocity.
    void OnThrow();

    void Start() override;
    static void Reflect(eng::TypeBuilder<Bird>& t);

  private:
    BirdState state_ = BirdState::BeforeThrown;
};

}  // namespace game
