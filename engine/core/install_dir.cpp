/*
 * Tries each source in order and returns at the first hit; nothing is cached, so every call reads
 * the environment and disk again.
 */
#include "engine/core/install_dir.h"
#include "engine/core/system.h"

#include <cstdlib>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

fs::path FindInstalledAssets(const fs::path& exeDir) {
    std::error_code ec;
    fs::path dir = exeDir;
    for (int up = 0; up <= 3 && !dir.empty(); ++up) {
        fs::path candidate = dir / "share" / "plonkaroo";
        if (fs::is_regular_file(candidate / "scenes" / "scenes.json", ec)) return candidate;
        // The root is its own parent, so the climb ends there instead of testing the same folder
        // again.
        if (!dir.has_parent_path() || dir.parent_path() == dir) break;
        dir = dir.parent_path();
    }
    return {};
}

fs::path DefaultAssetDir() {
    if (const char* env = std::getenv("PLONK_ASSET_DIR"); env && env[0]) return env;
    if (fs::path exe = sys::ExecutablePath(); !exe.empty())
        if (fs::path found = FindInstalledAssets(exe.parent_path()); !found.empty()) return found;
    return "assets";
}

}  // namespace eng
