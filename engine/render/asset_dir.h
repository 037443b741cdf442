// Where sprites and other files are found at run time: eng::DefaultAssetDir()
// ($PLONK_ASSET_DIR, else share/plonkaroo found from the executable's folder).
// Tests may point it elsewhere with SetAssetDir.
#pragma once

#include <string>

namespace eng {

const std::string& AssetDir();
void SetAssetDir(std::string dir);

}  // namespace eng
