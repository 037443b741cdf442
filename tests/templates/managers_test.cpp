// The persistent manager templates the bootstrap makes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/templates.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/share.h"
#include "engine/runtime/context.h"
#include "game/services/native_share.h"

namespace {

// Both copies come from one template, and a single frame settles which of them stays.
TEST(NativeShareTemplate, OneCopyConnectsOnceAndSurvivesASecond) {
    eng::ContextOptions options;
    options.assetRoot = std::filesystem::path(PLONK_SOURCE_DIR) / "assets";
    eng::Context context(options);
    {
        // The inner block ends the world before the context, which was made first and has to
        // outlast it.
        eng::World world;
        eng::Object* first = eng::Instantiate("Managers/NativeShare", nullptr);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->tag(), "share");
        // Handles are kept because a copy may be gone after the frame: a handle then tests false,
        // where a raw pointer would dangle.
        eng::Handle<eng::Object> kept(first);
        eng::Handle<eng::Object> second(eng::Instantiate("Managers/NativeShare", nullptr));
        world.Frame(1.0 / 60);
        EXPECT_TRUE(kept);
        EXPECT_FALSE(second) << "a second copy removes itself";
        EXPECT_EQ(game::NativeShare::Instance.get(), kept->GetComponent<game::NativeShare>());
        EXPECT_TRUE(eng::Share::connected());
        int connects = 0;
        // The comparison adds 0 or 1 per line, so a second connection would give 2.
        for (const auto& line : eng::Log::Lines()) connects += line == "NativeShare: connected";
        EXPECT_EQ(connects, 1);
    }
}

}  // namespace
