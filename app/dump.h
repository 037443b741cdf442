// The --dump document and the object lookups the script shares with it.
// Called on the main thread between frames.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace app {

// The run's state as JSON: "scene" (object tree), "prefs", "panelStack",
// "log", "cues", "frame", "platform" (name, addresses opened), plus any section a DumpHooks
// contributor adds.
nlohmann::json BuildDump(eng::World& world);
// Writes BuildDump atomically (temporary file, then rename). False with a
// reason when the file cannot be written.
bool WriteDump(eng::World& world, const std::string& file, std::string* error);

// Live objects whose path from their root equals `path` or ends with
// "/" + `path`, inactive ones included, in creation order.
std::vector<eng::Object*> FindByPath(eng::World& world, std::string_view path);
// The topmost active match: the latest created, as that one is drawn last.
eng::Object* FindActiveByPath(eng::World& world, std::string_view path);

}  // namespace app
