// The game's own asset files parse and have the right shape. (Their
// component types and fields are the game's; the game's tests check those.)
#include <gtest/gtest.h>

#include "engine/core/asset_root.h"
#include "engine/assets/templates.h"
#include "engine/core/log.h"

namespace {

// Collects the .json files at any depth below dir. The error code overloads keep a folder that
// cannot be opened from throwing; the list then comes back empty.
std::vector<std::filesystem::path> JsonFilesUnder(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    return files;
}

TEST(ShippedAssets, TemplatesAreObjectTrees) {
    const auto root = std::filesystem::path(PLONK_SOURCE_DIR) / "assets";
    for (const auto& file : JsonFilesUnder(root / "templates")) {
        SCOPED_TRACE(file.string());
        auto doc = eng::LoadAssetJson(file);
        // The message is only evaluated on failure, when the last log line should tell why the
        // file did not load.
        ASSERT_NE(doc, nullptr) << eng::Log::Lines().back();
        EXPECT_TRUE(doc->is_object());
    }
}

TEST(ShippedAssets, ScenesHoldObjectLists) {
    const auto dir = std::filesystem::path(PLONK_SOURCE_DIR) / "assets" / "scenes";
    for (const auto& file : JsonFilesUnder(dir)) {
        // The scene list lies in the same folder as the scenes but is not held to their shape.
        if (file.filename() == "scenes.json") continue;
        SCOPED_TRACE(file.string());
        auto doc = eng::LoadAssetJson(file);
        ASSERT_NE(doc, nullptr) << eng::Log::Lines().back();
        ASSERT_TRUE(doc->is_object());
        // The key is tested first, so the lookup after it is not reached when there is no such
        // key.
        EXPECT_TRUE(doc->contains("objects") && (*doc)["objects"].is_array());
    }
}

}  // namespace
