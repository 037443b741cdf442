// Where the game's assets live: eng::DefaultAssetDir() ($PLONK_ASSET_DIR, else
// share/plonkaroo found from the executable's folder). Tests point it
// elsewhere with SetAssetRoot.
#pragma once

#include <filesystem>

namespace eng {

std::filesystem::path AssetRoot();
// Changes the root and forgets every cached file (templates, scenes).
void SetAssetRoot(const std::filesystem::path& root);

}  // namespace eng
