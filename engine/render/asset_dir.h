// Where sprites and other files are found at run time: $PLONK_ASSET_DIR when
// set, else the folder the build was configured with. Tests may point it
// elsewhere with SetAssetDir.
#pragma once

#include <string>

namespace eng {

const std::string& AssetDir();
void SetAssetDir(std::string dir);

}  // namespace eng
