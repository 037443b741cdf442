#include "engine/render/asset_dir.h"

#include <cstdlib>

namespace eng {

namespace {
// The build sets PLONK_ASSET_DIR on plonk_assets only; without it, the
// assets folder sits beside engine/ in the source tree this file came from.
std::string BuiltInDir() {
#ifdef PLONK_ASSET_DIR
    return PLONK_ASSET_DIR;
#else
    std::string here = __FILE__;
    const std::string tail = "engine/render/asset_dir.cpp";
    if (here.size() >= tail.size() &&
        here.compare(here.size() - tail.size(), tail.size(), tail) == 0)
        return here.substr(0, here.size() - tail.size()) + "assets";
    return "assets";
#endif
}

std::string& Dir() {
    thread_local std::string dir = [] {
        const char* env = std::getenv("PLONK_ASSET_DIR");
        return env && *env ? std::string(env) : BuiltInDir();
    }();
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
