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
// loader; then world.LoadSceneNow(0). A missing or malformed scene file is
// reported and gives an empty scene.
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

// Reads the scene list and installs it, with a loader that builds scenes
// from their files, in the world. False when the list cannot be read.
bool InstallScenes(World& world);

}  // namespace eng
