// Resource templates by path, and the parsed-file cache they share with scenes.
//
//   Object* panel = eng::Instantiate("MainMenu/StartLevelScreen", canvas, false);
//
// "MainMenu/StartLevelScreen" is <asset root>/templates/MainMenu/StartLevelScreen.json,
// one object tree (FORMAT.md). Each file is parsed once and kept; every
// Instantiate builds a new, independent tree into World::Current(), wakes it
// (Awake sees the template's field values) and returns its root, good for the
// current frame (keep a Handle beyond that). A missing or malformed template
// gives nullptr and one ASSETS warning.
//
// Placement under a parent: with worldPositionStays the template root's
// position, rotation and scale are taken as world placement and converted
// into the parent's frame; without it they are kept as local values.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace eng {

class Object;

Object* Instantiate(const std::string& path, Transform* parent = nullptr,
                    bool worldPositionStays = true);
Object* Instantiate(const TemplateRef& ref, Transform* parent = nullptr,
                    bool worldPositionStays = true);
// The same from any asset file holding one object tree (level layouts).
Object* InstantiateFile(const std::filesystem::path& file, Transform* parent = nullptr,
                        bool worldPositionStays = true);
// The same from a tree in memory (tests, tools); `source` names it in messages.
Object* InstantiateJson(const Json& tree, Transform* parent = nullptr,
                        bool worldPositionStays = true, std::string_view source = "<memory>");

// The file of a template path, or an empty path (with a warning) when the
// path is empty, absolute or climbs out of the templates folder.
std::filesystem::path TemplateFile(std::string_view path);

// How deep an asset file's arrays and objects may nest (the shipped files
// stay under 20).
inline constexpr int kMaxAssetNesting = 160;

// The parsed JSON of an asset file, cached. nullptr, with a warning naming
// the file, when it is missing, not valid JSON, holds a number out of range
// or nests deeper than kMaxAssetNesting (failures are not cached, so a fixed
// file is picked up).
std::shared_ptr<const Json> LoadAssetJson(const std::filesystem::path& file);
void ClearAssetCache();

}  // namespace eng
