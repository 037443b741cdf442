// Where the game's files are read: scenes/, templates/, sprites/ and
// settings.json. One rule: the folder given to SetAssetRoot, else
// DefaultAssetDir() ($PLONK_ASSET_DIR, else the installed or build tree's
// share/plonkaroo, see install_dir.h). Kept in the services (services.h),
// shared by the contexts of one thread; an eng::Context chooses it when it is
// given one.
#pragma once

#include <cstdint>
#include <filesystem>

namespace eng {

std::filesystem::path AssetRoot();
// An empty path goes back to the fallback. Every call counts as new files:
// what caches read under the old root is read again (AssetFilesGeneration).
void SetAssetRoot(const std::filesystem::path& root);
// Changes whenever the files under the root may have changed (SetAssetRoot,
// ForgetAssetFiles); a cache of those files compares it to start afresh.
std::uint64_t AssetFilesGeneration();
// For code that rewrites files under the root while it is in use.
void ForgetAssetFiles();

}  // namespace eng
