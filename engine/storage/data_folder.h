// The app's private data folder: the preference store, the level progress
// file and the screenshot folder live here.
//
// $XDG_DATA_HOME/plonkaroo/ (an absolute XDG_DATA_HOME only, as XDG asks),
// else $HOME/.local/share/plonkaroo/, unless the app sets another folder
// from --data-dir at start-up (tests set a temporary one).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

class DataFolder {
  public:
    // The folder from the environment, without creating it.
    static std::filesystem::path DefaultPath();
    // Chooses the folder (--data-dir); an empty path goes back to the default.
    static void SetPath(const std::filesystem::path& folder);
    // The chosen folder, or the default.
    static std::filesystem::path path();
    // Creates the folder if needed. False with a reason when it cannot.
    static bool Ensure(std::string* error = nullptr);
    // The folder as text ending with "/", created on demand. Game code makes
    // file names by appending to it directly ("...plonkaroo/LevelProgress.xml").
    static std::string persistentDataPath();
    // A folder of the game's own in the data folder ("levels",
    // "GameOverScreenShot"), made first when `create` and it is missing.
    // One that is a symbolic link, or not a folder, is refused: what the
    // game keeps there would be read from and written to wherever the link
    // points. Refused or not made: an empty path, and `why` names the folder.
    // A missing folder that is not to be made is no fault: its path.
    static std::filesystem::path OwnFolder(std::string_view name, bool create,
                                           std::string* why = nullptr);
};

}  // namespace eng
