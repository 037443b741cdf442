// The engine context and the world factory: state made fresh and put back in
// one place, and the game's systems in the frame order.
#include "engine/runtime/context.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/clock.h"
#include "engine/platform/platform.h"
#include "engine/render/draw_system.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs.h"
#include "engine/ui/ui_system.h"

namespace {

// Dirties every store a context owns.
void Dirty() {
    // The values here must differ from those ExpectFresh looks for, or a store that was not reset
    // would go unnoticed.
    eng::Log::Write("before");
    eng::Prefs::SetInt("Coins", 5);
    eng::Input::SetPointerDown(true);
    eng::Clock::Set({2026, 1, 2, 3, 4, 5});
    eng::Platform::Select("android");
    eng::DataFolder::SetPath("/tmp/plonk-context-test");
    eng::Screen::SetSize(320, 200);
    // Makes Range(0, 1000000) answer 0 + 1 = 1, the number ExpectFresh tests against.
    eng::Random::SetChooser([](int min, int) { return min + 1; });
}

// Checks the stores against their defaults, leaving out the log, which outlives a context. It
// reseeds the generator, so a caller cannot count on the random sequence going on afterwards.
void ExpectFresh(std::uint64_t seed) {
    EXPECT_FALSE(eng::Prefs::HasKey("Coins"));
    EXPECT_FALSE(eng::Prefs::Store().isOpen());
    EXPECT_FALSE(eng::Input::GetMouseButton());
    EXPECT_FALSE(eng::Clock::isSet());
    EXPECT_EQ(eng::Platform::Name(), "linux");
    EXPECT_EQ(eng::DataFolder::path(), eng::DataFolder::DefaultPath());
    EXPECT_EQ(eng::Screen::width(), 1280);
    EXPECT_EQ(eng::Screen::height(), 720);
    // Equal seeds must give equal draws. A chooser left behind would pass that check too,
    // answering 1 both times, which is why the first draw is also compared with 1.
    eng::Random::Seed(seed);
    int first = eng::Random::Range(0, 1000000);
    EXPECT_NE(first, 1);  // the generator answers, not the chooser Dirty left
    eng::Random::Seed(seed);
    EXPECT_EQ(eng::Random::Range(0, 1000000), first);
}

TEST(Context, MakesEveryStoreFreshAndPutsItBack) {
    eng::Log::SetEcho(false);
    // Dirties the state while no context exists, so the one made below has something to clear.
    Dirty();
    {
        eng::ContextOptions o;
        o.seed = 42;
        o.platform = "android";
        o.screenWidth = 640;
        o.screenHeight = 360;
        eng::Context context(o);
        EXPECT_EQ(eng::Context::Current(), &context);
        EXPECT_TRUE(eng::Log::Lines().empty());
        EXPECT_FALSE(eng::Prefs::HasKey("Coins"));
        EXPECT_EQ(eng::Platform::Name(), "android");
        EXPECT_EQ(eng::Screen::width(), 640);
        // Drawn before any reseeding, so it shows the seed the constructor applied; seeding with
        // 42 again must repeat it.
        int rolled = eng::Random::Range(0, 1000000);
        eng::Random::Seed(42);
        EXPECT_EQ(eng::Random::Range(0, 1000000), rolled);  // seeded as asked
        // Gives the destructor changes to undo.
        Dirty();
    }
    EXPECT_EQ(eng::Context::Current(), nullptr);
    // The constructor emptied the log, so this line comes from the second Dirty, inside the
    // context.
    EXPECT_TRUE(eng::Log::Contains("before"));  // the owner may still report them
    // With no outer context to go back to, the state is fresh and not what the first Dirty left.
    ExpectFresh(7);
    eng::Log::SetEcho(true);
}

TEST(Context, NestedContextsEachStartAfreshAndTheRootStaysUnlessGiven) {
    eng::Log::SetEcho(false);
    // Remembered because a context given an asset root does not put the old one back when it goes.
    const auto root = eng::AssetRoot();
    eng::Context outer;
    {
        eng::ContextOptions o;
        o.assetRoot = PLONK_TEST_DATA;
        eng::Context inner(o);
        EXPECT_EQ(eng::Context::Current(), &inner);
        EXPECT_EQ(eng::AssetRoot(), PLONK_TEST_DATA);
        Dirty();
    }
    EXPECT_EQ(eng::Context::Current(), &outer);
    // Dirty ran on the inner context's stores, and the outer one was never changed, so it still
    // looks new.
    ExpectFresh(3);
    EXPECT_EQ(eng::AssetRoot(), PLONK_TEST_DATA);  // kept, with its cached files
    // Restores the root by hand for the tests that follow in this process.
    eng::SetAssetRoot(root);
    eng::Log::SetEcho(true);
}

TEST(Context, AnOuterContextHasItsStateBackWhenAnInnerOneGoes) {
    eng::Log::SetEcho(false);
    eng::ContextOptions o;
    o.platform = "android";
    o.screenWidth = 800;
    o.screenHeight = 600;
    eng::Context outer(o);
    eng::Prefs::SetInt("Coins", 9);
    eng::Input::SetPointerDown(true);
    // Latches the press into the frame's input state, which GetMouseButton reads further down.
    eng::Input::BeginFrame();
    {
        eng::Context inner;
        EXPECT_EQ(&eng::Services::Current(), &inner.services());
        // The inner context inherits nothing: it reports linux and 1280 by 720, not the outer
        // android and 800 by 600.
        ExpectFresh(5);
        Dirty();
        eng::Log::Write("inside");
    }
    EXPECT_EQ(&eng::Services::Current(), &outer.services());
    // The inner Dirty stored 5 under the same key, so 9 shows that the two stores are separate.
    EXPECT_EQ(eng::Prefs::GetInt("Coins"), 9);
    EXPECT_TRUE(eng::Input::GetMouseButton());
    EXPECT_EQ(eng::Platform::Name(), "android");
    EXPECT_EQ(eng::Screen::width(), 800);
    EXPECT_EQ(eng::Screen::height(), 600);
    EXPECT_FALSE(eng::Clock::isSet());
    EXPECT_TRUE(eng::Log::Contains("inside"));  // one log for the thread
    eng::Log::SetEcho(true);
}

TEST(Context, AWorldRunsOnTheServicesItWasMadeIn) {
    eng::Context outer;
    eng::WorldSpec spec;
    // A world without a picture is enough here, as only services and input are looked at.
    spec.target = eng::WorldSpec::Target::None;
    std::string why;
    auto world = eng::MakeWorld(spec, &why);
    ASSERT_TRUE(world) << why;
    EXPECT_EQ(&world->services(), &outer.services());
    EXPECT_EQ(eng::World::Current(), world.get());
    // Only recorded for now; it counts as a press once a frame of the outer world picks it up.
    eng::Input::SetPointerDown(true);
    {
        // Declared before the second world, so that world is destroyed first, while the services
        // it runs on still exist.
        eng::Context inner;
        EXPECT_EQ(eng::World::Current(), nullptr);  // the inner context runs no world yet
        auto second = eng::MakeWorld(spec, &why);
        ASSERT_TRUE(second) << why;
        EXPECT_EQ(&second->services(), &inner.services());
        EXPECT_EQ(eng::World::Current(), second.get());
        // The outer world's frame latches the outer press, not the inner nothing.
        world->Frame(1.0 / 60);
        EXPECT_FALSE(eng::Input::GetMouseButton());
        // The outer world's frame works on its own services and must leave the inner ones current
        // when it returns.
        EXPECT_EQ(&eng::Services::Current(), &inner.services());
    }
    EXPECT_EQ(eng::World::Current(), world.get());
    // The press edge is visible here because the single outer frame ran on the outer input, even
    // though the inner context was current at the time.
    EXPECT_TRUE(eng::Input::GetMouseButtonDown());
}

TEST(WorldFactory, BuildsTheGameSystemsForEachTarget) {
    eng::Context context;
    struct Case {
        eng::WorldSpec::Target target;
        // Whether a draw system is expected for this target.
        bool drawn;
    } cases[] = {{eng::WorldSpec::Target::OffScreen, true}, {eng::WorldSpec::Target::None, false}};
    for (const auto& c : cases) {
        eng::WorldSpec spec;
        spec.target = c.target;
        spec.width = 400;
        spec.height = 300;
        std::string why;
        // The world is made anew on each pass and goes at the end of it, while the one context
        // serves both.
        auto world = eng::MakeWorld(spec, &why);
        ASSERT_TRUE(world) << why;
        EXPECT_NE(world->FindSystem<eng::InputSystem>(), nullptr);
        EXPECT_NE(world->FindSystem<eng::UiSystem>(), nullptr);
        EXPECT_NE(world->FindSystem<eng::PhysicsSystem>(), nullptr);
        EXPECT_NE(world->FindSystem<eng::AudioSystem>(), nullptr);
        // Checks both directions: the system must exist for the off-screen target and be absent
        // for None.
        EXPECT_EQ(eng::DrawSystem::Of(*world) != nullptr, c.drawn);
        if (c.drawn) {
            // The requested 400 replaces the context's default width of 1280.
            EXPECT_EQ(eng::Screen::width(), 400);  // the picture's size
            EXPECT_EQ(eng::DrawSystem::Of(*world)->renderer().width(), 400);
        }
        // Runs for both targets, so a frame must also get through without a draw system.
        world->Frame(1.0 / 60);
    }
}

}  // namespace
