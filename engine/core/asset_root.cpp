#include "engine/core/asset_root.h"

#include <atomic>
#include <optional>

#include "engine/core/install_dir.h"
#include "engine/core/services.h"

namespace eng {

struct store::AssetRoot {
    std::optional<std::filesystem::path> chosen;
    std::uint64_t generation = 0;
};
store::AssetRoot& Services::assetRoot() {
    return Made(thread_->assetRoot);
}

namespace {

store::AssetRoot& State() {
    return Services::Current().assetRoot();
}

// Unique across threads, so a cache moved between threads never mistakes
// another thread's files for its own.
std::uint64_t NextGeneration() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

}  // namespace

std::filesystem::path AssetRoot() {
    if (State().chosen) return *State().chosen;
    return DefaultAssetDir();
}

void SetAssetRoot(const std::filesystem::path& root) {
    if (root.empty())
        State().chosen.reset();
    else
        State().chosen = root;
    ForgetAssetFiles();
}

std::uint64_t AssetFilesGeneration() {
    return State().generation;
}

void ForgetAssetFiles() {
    State().generation = NextGeneration();
}

}  // namespace eng
