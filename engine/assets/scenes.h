// Scenes from assets/scenes/.
//
// assets/scenes/scenes.json lists them:
//   {"build": ["Menu", "Level", "Score"], "extra": ["Sandbox"]}
// "build" scenes have build indices in list order (Score is 2); "extra"
// scenes are not in the build and load by name only, with build index -1.
// Each is <asset root>/scenes/<Name>.json: {"objects": [ object trees ]}.
// Links in a scene file start with a root's name ("Canvas/StartScreen").
//
// Start-up: InstallScenes(world) gives the world the build list and the
// loader; then world.LoadSceneNow(0). A scene that is not listed, or whose
// file is missing or malformed, is reported and not loaded: the current
// scene stays.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace eng {

struct SceneList {
    std::vector<std::string> build;
    std::vector<std::string> extra;
    bool Contains(const std::string& name) const;
};

// Reads <asset root>/scenes/scenes.json. False, with a warning, when it is
// missing or malformed (the app treats that as a start-up failure).
bool ReadSceneList(SceneList& out);

// Builds the objects of scene `name` into the world (the loader's work).
// False (with a warning) when the scene file is missing or malformed; what
// could be built is kept.
bool BuildScene(World& world, const std::string& name);

// Whether scene `name`'s file reads as a scene (reported when not).
bool CanBuildScene(const std::string& name);

// Reads the scene list and installs it in the world, with a check that a
// scene is listed and its file reads (a load that fails it keeps the current
// scene) and a loader that builds scenes from their files. False when the
// list cannot be read.
bool InstallScenes(World& world);

}  // namespace eng
