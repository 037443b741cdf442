/*
 * Loads scenes from the test data folder into a fresh world and checks which scene is active and
 * which root objects it left. The fixture points the asset root at that folder, clears the log and
 * installs the scene list before each test. LoadSceneNow takes an index and its outcome is checked
 * straight away; LoadScene takes a name, and the tests run one Frame before looking. The last test
 * stands apart and reads the list the game ships with.
 */
#include "engine/assets/scenes.h"

#include <gtest/gtest.h>

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "tests/assets/test_components.h"

namespace {

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The root comes first because InstallScenes needs to know where the scene list lies.
        eng::SetAssetRoot(PLONK_TEST_DATA);
        eng::Log::Clear();
        ASSERT_TRUE(eng::InstallScenes(world));
    }
    // The asset root is global and outlives the fixture, so it is put back to empty for the tests
    // that follow.
    void TearDown() override { eng::SetAssetRoot({}); }
    std::vector<std::string> RootNames() const {
        std::vector<std::string> names;
        for (auto* o : world.Roots()) names.push_back(o->name());
        return names;
    }
    eng::World world;
};

TEST_F(SceneTest, BuildListGivesIndices) {
    EXPECT_EQ(world.buildScenes(), (std::vector<std::string>{"Menu", "Level", "Score"}));
    ASSERT_TRUE(world.LoadSceneNow(2));
    EXPECT_EQ(world.activeSceneIndex(), 2);
    EXPECT_EQ(world.activeSceneName(), "Score");
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Game", "Canvas"}));
    auto* p = world.FindObjectOfType<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Count, 20);
    // The link ends at Timer under Canvas, the second root, so links inside a scene can cross from
    // one root's tree to another's.
    EXPECT_EQ(p->Target.get(), world.Roots()[1]->Find("Timer"));
}

TEST_F(SceneTest, LoadByNameReplacesTheScene) {
    world.LoadSceneNow(0);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"MenuRoot"}));
    world.LoadScene("Score");
    world.Frame(1.0 / 60);
    EXPECT_EQ(world.activeSceneIndex(), 2);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Game", "Canvas"}));
}

// Sandbox has a scene file but no place in the build list, so there is no index to report and -1
// stands in for it.
TEST_F(SceneTest, ExtraSceneLoadsByNameOnlyWithIndexMinusOne) {
    world.LoadScene("Sandbox");
    world.Frame(1.0 / 60);
    EXPECT_EQ(world.activeSceneIndex(), -1);
    EXPECT_EQ(world.activeSceneName(), "Sandbox");
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"SandboxRoot"}));
}

TEST_F(SceneTest, MissingOrUnlistedSceneIsReportedAndTheCurrentSceneStays) {
    world.LoadSceneNow(0);
    // The failure has to show before the current scene is taken down: MenuRoot is still there
    // afterwards and the index is still 0.
    EXPECT_FALSE(world.LoadSceneNow(1));  // listed, but there is no Level.json
    EXPECT_TRUE(eng::Log::Contains("Level.json: missing"));
    EXPECT_TRUE(eng::Log::Contains("SCENE: scene 'Level' cannot be loaded; staying in 'Menu'"));
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"MenuRoot"}));
    EXPECT_EQ(world.activeSceneIndex(), 0);

    // Cleared so that the next check can only be met by a message from the load by name.
    eng::Log::Clear();
    world.LoadScene("Nowhere");
    world.Frame(1.0 / 60);
    EXPECT_TRUE(eng::Log::Contains("scene 'Nowhere' is not listed"));
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"MenuRoot"}));
    EXPECT_EQ(world.activeSceneName(), "Menu");

    // A later load that can be built still goes ahead.
    world.LoadScene("Score");
    world.Frame(1.0 / 60);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Game", "Canvas"}));
}

TEST(SceneList, ShippedListReads) {
    eng::SetAssetRoot(std::filesystem::path(PLONK_SOURCE_DIR) / "assets");
    eng::SceneList list;
    ASSERT_TRUE(eng::ReadSceneList(list));
    // Guards the three lookups below; more scenes may follow them, but these indices are fixed.
    ASSERT_GE(list.build.size(), 3u);
    EXPECT_EQ(list.build[0], "Menu");
    EXPECT_EQ(list.build[1], "Level");
    EXPECT_EQ(list.build[2], "Score");
    eng::SetAssetRoot({});
}

}  // namespace
