// The workshop's files in the data folder: the player's levels, one file
// each as levels/NAME.json, and the draft the workshop keeps between scenes
// (workshop-draft.json). Every write is atomic.
//
// A level file is data from anyone (it may have been copied in from
// elsewhere or written by another program): it is read with the limits of
// every data file, and what it says of its own proof counts for nothing;
// what this machine proved is in the ProofRecord.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/workshop/layout.h"

namespace game::workshop {

inline constexpr const char* kLevelsFolder = "levels";
inline constexpr const char* kDraftFile = "workshop-draft.json";

// A name is 1 to 40 letters, digits, blanks, '-' or '_', with no blank at
// either end.
bool ValidLevelName(const std::string& name);

// The data folder's levels folder, made first when `create`. Empty, with
// `why`, when it is not the game's own (a symbolic link, not a folder) or
// cannot be made.
std::filesystem::path LevelsFolder(bool create, std::string* why = nullptr);

// The names saved there, sorted; none (and `why`) when the folder is refused.
std::vector<std::string> SavedLevels(std::string* why = nullptr);

// "Level N" with the lowest N whose name is not in `taken`.
std::string FreeLevelName(const std::vector<std::string>& taken);

// Saves atomically; false with `why`. `provenCode` (empty: not proven) is
// written into the file for whoever reads it; the game itself never
// believes it.
bool SaveLevel(const std::string& name, const Layout& l, const std::string& provenCode,
               std::string* why);

// The layout saved under `name`; nothing with `why` naming the file.
std::optional<Layout> LoadLevel(const std::string& name, std::string* why);

// Removes the temporary files that writes of levels and of the draft left
// when the game was killed in the middle of one. Returns how many.
int SweepLevelTemporaries();

}  // namespace game::workshop
