// Physics2D: the queries of the current world's physics, for game code
// that has no world at hand. Systems use their own world instead.
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"

namespace eng::Physics2D {
namespace {
PhysicsSystem* Current() {
    World* w = World::Current();
    return w ? w->FindSystem<PhysicsSystem>() : nullptr;
}
}  // namespace

Collider2D* OverlapPoint(Vec2 world, bool includeTriggers) {
    PhysicsSystem* p = Current();
    return p ? p->OverlapPoint(world, includeTriggers) : nullptr;
}

Vec2 gravity() {
    PhysicsSystem* p = Current();
    return p ? p->gravity() : PhysicsSystem::kDefaultGravity;
}

}  // namespace eng::Physics2D
