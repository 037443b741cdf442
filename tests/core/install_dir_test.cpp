// Where an installed game, or one run from its build tree, finds its assets.
#include "engine/core/install_dir.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/env.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The scene list is what makes a folder count as assets. The unnamed stream closes at the end of
// its statement, so the file is complete before a search looks for it.
void MakeAssets(const fs::path& dir) {
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "scenes.json") << "{}";
}

TEST(InstallDir, FindsShareBesideOrAboveTheExecutablesFolder) {
    TempFolder root;
    const fs::path r = root.path();
    MakeAssets(r / "usr" / "share" / "plonkaroo");    // an install: PREFIX/bin, PREFIX/share
    MakeAssets(r / "build" / "share" / "plonkaroo");  // the build tree's link
    fs::create_directories(r / "usr" / "bin");
    fs::create_directories(r / "build" / "tools" / "verifier");
    fs::create_directories(r / "empty" / "bin");
    fs::create_directories(r / "half" / "share" / "plonkaroo");  // no scene list: not assets

    EXPECT_EQ(eng::FindInstalledAssets(r / "usr" / "bin"), r / "usr" / "share" / "plonkaroo");
    // The search climbs past tools to build before it finds a share folder that holds assets.
    EXPECT_EQ(eng::FindInstalledAssets(r / "build" / "tools" / "verifier"),
              r / "build" / "share" / "plonkaroo");
    EXPECT_EQ(eng::FindInstalledAssets(r / "empty" / "bin"), fs::path());
    EXPECT_EQ(eng::FindInstalledAssets(r / "half" / "bin"), fs::path());
}

TEST(InstallDir, TheEnvironmentStillChooses) {
    ScopedEnv env("PLONK_ASSET_DIR", "/somewhere/assets");
    EXPECT_EQ(eng::DefaultAssetDir(), fs::path("/somewhere/assets"));
}

}  // namespace
