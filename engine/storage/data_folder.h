// The app's private data folder: the preference store, the level progress
// file and the screenshot folder live here.
//
// $XDG_DATA_HOME/plonkaroo/ (an absolute XDG_DATA_HOME only, as XDG asks),
// else $HOME/.local/share/plonkaroo/, unless the app sets another folder
// from --data-dir at start-up (tests set a temporary one).
#pragma once

#include <filesystem>
#include <string>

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
};

}  // namespace eng
