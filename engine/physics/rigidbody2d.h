// A rigid body: makes its object move under 2D physics.
//
// Dynamic (the default): the simulation moves the body, and after every
// fixed step the physics system writes its world position and rotation back
// to the object's transform. Code that sets the transform of a dynamic body
// teleports it there before the next step (its velocity is kept).
// Kinematic: physics never moves it; it follows its object's transform
// (code, tweens), pushing dynamic bodies on its way, and gravity does not act.
//
// The tuning fields are plain data applied before each step. Velocity and the
// kinematic switch act on the body at once. Without a PhysicsSystem in the
// world the component only keeps its values.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace eng {

class Rigidbody2D : public Component {
    PLONK_COMPONENT(Rigidbody2D)
  public:
    float mass = 1;  // kg, > 0: the colliders' densities are set to give exactly this
    float gravityScale = 1;
    float drag = 0;             // linear damping, 1/s
    float angularDrag = 0.05f;  // angular damping, 1/s
    bool freezeRotation = false;
    bool bullet = true;  // continuous collision against every body (no tunnelling)

    bool isKinematic() const { return isKinematic_; }
    // Switching to dynamic starts the body at rest where its transform is;
    // set the velocity afterwards.
    void SetKinematic(bool kinematic);

    // World units per second.
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    void Awake() override;
    static void Reflect(TypeBuilder<Rigidbody2D>& t);

  private:
    friend class PhysicsSystem;
    bool isKinematic_ = false;
    // Kept until the body exists (the first step after Awake).
    Vec2 pendingVelocity_;
    float pendingAngular_ = 0;
};

}  // namespace eng
