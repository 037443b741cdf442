/*
 * Holds one asset folder per thread: SetAssetDir changes what AssetDir returns on the calling
 * thread only.
 */
#include "engine/render/asset_dir.h"

#include "engine/core/install_dir.h"

namespace eng {

namespace {
std::string& Dir() {
    thread_local std::string dir = DefaultAssetDir().string();
    return dir;
}
}  // namespace

const std::string& AssetDir() {
    return Dir();
}
void SetAssetDir(std::string dir) {
    Dir() = std::move(dir);
}

}  // namespace eng
