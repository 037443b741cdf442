// Wiring faults of a scene are named in the log instead of stalling quietly.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/runtime/context.h"
#include "engine/runtime/world_factory.h"
#include "game/level/slingshot.h"

namespace {

TEST(Wiring, ASlingshotWithoutAPlayControllerSaysSo) {
    eng::Log::SetEcho(false);
    eng::Context context;
    eng::WorldSpec spec;
    spec.target = eng::WorldSpec::Target::None;
    auto world = eng::MakeWorld(spec);
    world->CreateObject("Slingshot").AddComponent<game::SlingShot>();
    world->Frame(1.0 / 60);
    EXPECT_TRUE(eng::Log::Contains("LEVEL: SlingShot: no GameManager in the scene"))
        << ::testing::PrintToString(eng::Log::Lines());
    world.reset();
    eng::Log::SetEcho(true);
}

}  // namespace
