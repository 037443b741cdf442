/*
 * Keeps an optional asset folder per thread: a root set on one thread leaves the others on the
 * default, and setting it clears the asset cache.
 */
#include "engine/assets/asset_root.h"

#include <optional>

#include "engine/assets/templates.h"
#include "engine/core/install_dir.h"

namespace eng {
namespace {

std::optional<std::filesystem::path>& Chosen() {
    thread_local std::optional<std::filesystem::path> root;
    return root;
}

}  // namespace

std::filesystem::path AssetRoot() {
    if (Chosen()) return *Chosen();
    return DefaultAssetDir();
}

void SetAssetRoot(const std::filesystem::path& root) {
    Chosen() = root;
    ClearAssetCache();
}

}  // namespace eng
