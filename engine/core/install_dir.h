// Where the game's shipped files are found when nothing says otherwise:
// $PLONK_ASSET_DIR when set; else "share/plonkaroo" beside or above the
// executable's folder (an install puts the game in PREFIX/bin and its assets
// in PREFIX/share/plonkaroo; the build tree links build/share/plonkaroo to
// the source's assets/); else "assets" in the working folder. No path of the
// machine that built the game is kept in it.
#pragma once

#include <filesystem>

namespace eng {

std::filesystem::path DefaultAssetDir();

// The share/plonkaroo folder that holds a scene list, looked for in
// `exeDir` and up to three folders above it; empty when there is none.
std::filesystem::path FindInstalledAssets(const std::filesystem::path& exeDir);

}  // namespace eng
