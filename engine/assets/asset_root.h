// Where the game's assets live: $PLONK_ASSET_DIR when set, else the folder
// the build put in the PLONK_ASSET_DIR compile definition (the source tree's
// assets/). Tests point it elsewhere with SetAssetRoot.
#pragma once

#include <filesystem>

namespace eng {

std::filesystem::path AssetRoot();
// Changes the root and forgets every cached file (templates, scenes).
void SetAssetRoot(const std::filesystem::path& root);

}  // namespace eng
