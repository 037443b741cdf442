#include "engine/assets/asset_root.h"

#include <cstdlib>
#include <optional>

#include "engine/assets/templates.h"

#ifndef PLONK_ASSET_DIR
#define PLONK_ASSET_DIR "assets"
#endif

namespace eng {
namespace {

std::optional<std::filesystem::path>& Chosen() {
    thread_local std::optional<std::filesystem::path> root;
    return root;
}

}  // namespace

std::filesystem::path AssetRoot() {
    if (Chosen()) return *Chosen();
    if (const char* env = std::getenv("PLONK_ASSET_DIR"); env && env[0]) return env;
    return PLONK_ASSET_DIR;
}

void SetAssetRoot(const std::filesystem::path& root) {
    Chosen() = root;
    ClearAssetCache();
}

}  // namespace eng
