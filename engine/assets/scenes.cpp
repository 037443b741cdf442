/*
 * Reads the scene list and turns scene files into world objects. InstallScenes reads the list once
 * and hands the world a check and a loader, each holding its own copy; both test the name against
 * that copy before they touch the scene's file. The check only looks at the file's shape, while
 * the loader feeds its trees to a TreeBuilder. Both go through the parsed-file cache, so a load
 * that follows a successful check can reuse the same document.
 */
#include "engine/assets/scenes.h"

#include <algorithm>

#include "engine/core/asset_root.h"
#include "engine/assets/templates.h"
#include "engine/assets/tree_builder.h"
#include "engine/core/log.h"

namespace eng {
namespace {

// A missing key counts as an empty list and succeeds, so 'extra' may be left out. Names before a
// bad entry are already in out when this returns false, so the caller must discard out then.
bool ReadNames(const Json& doc, const char* key, const std::string& file,
               std::vector<std::string>& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) {
        Log::Warn("ASSETS", file + ": field '" + key + "': expected a list of scene names");
        return false;
    }
    for (const auto& n : *it) {
        if (!n.is_string() || n.get<std::string>().empty()) {
            Log::Warn("ASSETS", file + ": field '" + key + "': expected a list of scene names");
            return false;
        }
        out.push_back(n.get<std::string>());
    }
    return true;
}

}  // namespace

bool SceneList::Contains(const std::string& name) const {
    return std::find(build.begin(), build.end(), name) != build.end() ||
           std::find(extra.begin(), extra.end(), name) != extra.end();
}

bool ReadSceneList(SceneList& out) {
    out = {};
    const auto file = AssetRoot() / "scenes" / "scenes.json";
    auto doc = LoadAssetJson(file);
    if (!doc) return false;
    if (!doc->is_object()) {
        Log::Warn("ASSETS", file.string() + ": root is not an object");
        return false;
    }
    // Filled apart from out and moved over only at the end, so a failed read leaves out empty and
    // never half filled.
    SceneList list;
    if (!ReadNames(*doc, "build", file.string(), list.build) ||
        !ReadNames(*doc, "extra", file.string(), list.extra))
        return false;
    // A missing 'build' key also ends up here, since ReadNames lets it pass.
    if (list.build.empty()) {
        Log::Warn("ASSETS", file.string() + ": field 'build': no scenes");
        return false;
    }
    out = std::move(list);
    return true;
}

namespace {

// The scene file's list of object trees; nullptr (reported) when it does not read.
const Json* SceneObjects(const std::filesystem::path& file, std::shared_ptr<const Json>& doc) {
    // The returned pointer points into *doc, so the caller must hold doc for as long as it uses
    // the list.
    doc = LoadAssetJson(file);
    if (!doc) return nullptr;
    auto objects = doc->is_object() ? doc->find("objects") : doc->end();
    if (!doc->is_object() || objects == doc->end() || !objects->is_array()) {
        Log::Warn("ASSETS", file.string() + ": expected {\"objects\": [ ... ]}");
        return nullptr;
    }
    return &*objects;
}

std::filesystem::path SceneFile(const std::string& name) {
    return AssetRoot() / "scenes" / (name + ".json");
}

}  // namespace

bool CanBuildScene(const std::string& name) {
    std::shared_ptr<const Json> doc;
    return SceneObjects(SceneFile(name), doc) != nullptr;
}

bool BuildScene(World& world, const std::string& name) {
    const auto file = SceneFile(name);
    std::shared_ptr<const Json> doc;
    const Json* objects = SceneObjects(file, doc);
    if (!objects) return false;
    TreeBuilder b(world, file.string(), TreeBuilder::Links::FromSceneRoots);
    // Every root is added before Finish, because a link may name a root that comes later in the
    // file.
    for (const auto& tree : *objects) b.Add(tree, nullptr);
    b.Finish();
    return true;
}

bool InstallScenes(World& world) {
    SceneList list;
    if (!ReadSceneList(list)) return false;
    world.SetBuildScenes(list.build);
    // Captured by value: the local list is gone once this function returns, but the world keeps
    // the callbacks.
    world.SetSceneCheck([list](int, const std::string& name) {
        if (!list.Contains(name)) {
            Log::Warn("ASSETS", "scene '" + name + "' is not listed in scenes/scenes.json");
            return false;
        }
        return CanBuildScene(name);
    });
    world.SetSceneLoader([list](World& w, int, const std::string& name) {
        if (!list.Contains(name)) {
            Log::Warn("ASSETS", "scene '" + name + "' is not listed in scenes/scenes.json");
            return false;
        }
        return BuildScene(w, name);
    });
    return true;
}

}  // namespace eng
