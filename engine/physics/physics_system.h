// 2D physics on Box2D: the world's bodies, its fixed step, contact events and
// point queries. The app adds it once: world.AddSystem<PhysicsSystem>().
//
// Each fixed step (World calls FixedStep):
//   1. bodies are brought in line with the scene: objects destroyed or
//      switched off lose their bodies, new or re-activated ones get theirs,
//      shapes follow collider data and world scale, kinematic bodies get the
//      velocity that carries them to their transform over the step
//      (collider-only objects are static bodies until their transform first
//      moves, then kinematic);
//   2. Box2D steps (8 velocity, 3 position iterations);
//   3. dynamic bodies write their pose to their transforms;
//   4. the step's new contacts are delivered: OnCollisionEnter2D, or
//      OnTriggerEnter2D when either collider is a trigger, to every enabled
//      component of both objects. Two objects touch while any of their
//      colliders do; an event marks the start of that (once, however many
//      colliders meet), and a new one comes only after they parted. Delivery of
//      a contact stops as soon as either of its objects is destroyed (a
//      handler may destroy them), so handlers always see a live other object.
//      Collision2D::point is where the colliders first met (world units);
//      relativeVelocity is the other body's velocity minus our own there,
//      as they met (before the step resolved the impact).
//
// Colliders and rigid bodies register themselves on Awake. Box2D user data
// holds packed ids, never pointers. Iteration is in registration order, so
// equal inputs give equal runs.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

class b2Body;

namespace eng {

class Collider2D;

class PhysicsSystem : public System {
  public:
    // The world whose objects this system simulates; by default the world
    // it is added to.
    explicit PhysicsSystem(World* world = nullptr);
    static constexpr Vec2 kDefaultGravity{0, -9.81f};
    ~PhysicsSystem() override;

    void FixedStep(double dt) override;

    // The first enabled collider, in registration order, that contains the
    // world point, on an active object, using the objects' present
    // transforms. Triggers count only when includeTriggers is set. The
    // pointer is good until the end of the frame.
    Collider2D* OverlapPoint(Vec2 world, bool includeTriggers = false) const;

    Vec2 gravity() const;  // world units / s^2, default (0, -9.81)
    void SetGravity(Vec2 g);

    // Called by Collider2D and Rigidbody2D on Awake; repeated calls are harmless.
    void Register(Object& o);
    // The object's Box2D body, or nullptr before its first step or while it
    // has none. For Rigidbody2D; never keep it.
    b2Body* BodyOf(Id object) const;
    // Live Box2D bodies (tests, benchmarks).
    std::size_t bodyCount() const;

  protected:
    void OnAdded() override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The current world's physics, for game code.
namespace Physics2D {
// Empty (nullptr) when the world has no PhysicsSystem.
Collider2D* OverlapPoint(Vec2 world, bool includeTriggers = false);
// (0, -9.81) when the world has no PhysicsSystem.
Vec2 gravity();
}  // namespace Physics2D

}  // namespace eng
