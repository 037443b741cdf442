/*
 * Routes an object's velocity and kinematic switch to its Box2D body, which is looked up by object
 * id on each call and never stored. While no body exists the velocities rest in the pending
 * fields, where the getters read them back, so callers need not know whether the body is there
 * yet. Awake repairs the mass and registers the object with the physics system, if the world has
 * one.
 */
#include "engine/physics/rigidbody2d.h"

#include <cmath>
#include <string>

#include <box2d/box2d.h>

#include "engine/core/log.h"
#include "engine/physics/physics_system.h"

namespace eng {
namespace {
b2Body* BodyFor(const Rigidbody2D& rb) {
    auto* physics = rb.gameObject().world().FindSystem<PhysicsSystem>();
    return physics ? physics->BodyOf(rb.gameObject().id()) : nullptr;
}
}  // namespace

void Rigidbody2D::Awake() {
    // Written as !(mass > 0) so that NaN, which fails that comparison, is caught too; isfinite
    // rejects infinity.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Warn("PHYSICS", gameObject().path() +
                                 ": Rigidbody2D: field 'mass': must be positive, is " +
                                 std::to_string(mass) + "; using 1");
        mass = 1;
    }
    if (auto* physics = gameObject().world().FindSystem<PhysicsSystem>())
        physics->Register(gameObject());
}

void Rigidbody2D::SetKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    // Drops a velocity stored before the body existed, so order counts: SetVelocity followed by
    // SetKinematic leaves the object at rest.
    pendingVelocity_ = {};
    pendingAngular_ = 0;
    b2Body* body = BodyFor(*this);
    if (!body) return;
    body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    // A kinematic body's velocity only carried it to its transform; it is no
    // launch speed.
    body->SetLinearVelocity({0, 0});
    body->SetAngularVelocity(0);
    body->SetAwake(true);
}

Vec2 Rigidbody2D::velocity() const {
    if (b2Body* body = BodyFor(*this)) {
        b2Vec2 v = body->GetLinearVelocity();
        return {v.x, v.y};
    }
    return pendingVelocity_;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (b2Body* body = BodyFor(*this)) {
        body->SetLinearVelocity({v.x, v.y});
        body->SetAwake(true);
    } else {
        pendingVelocity_ = v;
    }
}

float Rigidbody2D::angularVelocity() const {
    // Box2D works in radians, while the pending value is already in degrees: a body turning at pi
    // rad/s reads as 180.
    if (b2Body* body = BodyFor(*this)) return body->GetAngularVelocity() * kRad2Deg;
    return pendingAngular_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (b2Body* body = BodyFor(*this)) {
        body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
        body->SetAwake(true);
    } else {
        pendingAngular_ = degreesPerSecond;
    }
}

void Rigidbody2D::Reflect(TypeBuilder<Rigidbody2D>& t) {
    t.Field("isKinematic", &Rigidbody2D::isKinematic_);
    t.Field("mass", &Rigidbody2D::mass);
    t.Field("gravityScale", &Rigidbody2D::gravityScale);
    t.Field("drag", &Rigidbody2D::drag);
    t.Field("angularDrag", &Rigidbody2D::angularDrag);
    t.Field("freezeRotation", &Rigidbody2D::freezeRotation);
    t.Field("bullet", &Rigidbody2D::bullet);
    t.Property("velocity", [](const Rigidbody2D& rb) { return rb.velocity(); });
}

PLONK_REGISTER(Rigidbody2D)

}  // namespace eng
