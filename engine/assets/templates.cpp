/*
 * Turns JSON asset files into parsed trees and builds scene objects from them. A template path
 * becomes a file in TemplateFile, LoadAssetJson parses that file or reuses the tree it kept, and
 * InstantiateJson hands the tree to a TreeBuilder working on the current world. The parsed trees
 * sit in a per-thread store that is emptied when the asset files' generation number changes. A
 * failure at any stage is logged once, where it is found, and passed up as an empty path or
 * nullptr.
 */
#include "engine/assets/templates.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "engine/assets/tree_builder.h"
#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/system.h"
#include "engine/core/world.h"

namespace eng {

// Files read under the asset root, kept until the root's files change.
struct store::Templates {
    // The AssetFilesGeneration() value under which byPath was filled; Cache() compares the two on
    // each call.
    std::uint64_t generation = 0;
    std::map<std::string, std::shared_ptr<const Json>> byPath;
};
store::Templates& Services::templates() {
    return Made(thread_->templates);
}

namespace {

// Go through this rather than the store itself, since the staleness check happens here. Clearing
// drops only the map's share of each tree, so a caller still holding a shared_ptr keeps a valid
// document.
std::map<std::string, std::shared_ptr<const Json>>& Cache() {
    store::Templates& files = Services::Current().templates();
    if (files.generation != AssetFilesGeneration()) {
        files.byPath.clear();
        files.generation = AssetFilesGeneration();
    }
    return files.byPath;
}

// An empty file counts as read: only the string stream's state fails then, not the file's, and the
// JSON parser goes on to refuse the empty text.
bool ReadText(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = std::move(ss).str();
    return !in.bad();
}

}  // namespace

std::shared_ptr<const Json> LoadAssetJson(const std::filesystem::path& file) {
    // Different spellings of one path share an entry: "a/./b.json" and "a/x/../b.json" both become
    // "a/b.json". This works on the text alone and does not look at the disk.
    const std::string key = file.lexically_normal().string();
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;

    std::string text;
    if (!ReadText(file, text)) {
        Log::Warn("ASSETS", file.string() + ": missing or unreadable");
        return nullptr;
    }
    Json doc;
    int deepest = 0;
    try {
        // The parser itself is not recursive, but much of what reads a tree
        // afterwards is: a file nested deeper than kMaxAssetNesting is refused.
        doc = Json::parse(text, [&deepest](int depth, Json::parse_event_t, Json&) {
            // The callback only measures; returning true keeps every value. For {"a":[1]} the
            // depths reported reach 2, at the number inside the array.
            deepest = std::max(deepest, depth);
            return true;
        });
    } catch (const Json::parse_error& e) {
        // e.what() says where the text broke ("at line 3, column 7").
        Log::Warn("ASSETS", file.string() + ": not valid JSON: " + e.what());
        return nullptr;
    } catch (const Json::exception& e) {
        // A number too large for a double (1e400) and the like.
        Log::Warn("ASSETS", file.string() + ": cannot be read: " + e.what());
        return nullptr;
    }
    if (deepest > kMaxAssetNesting) {
        Log::Warn("ASSETS", file.string() + ": nested deeper than " +
                                std::to_string(kMaxAssetNesting) + " levels; not loaded");
        return nullptr;
    }
    auto shared = std::make_shared<const Json>(std::move(doc));
    // Reached only after parsing and the depth check have passed, so a cached entry is never null.
    Cache().emplace(key, shared);
    return shared;
}

void ClearAssetCache() {
    Cache().clear();
}

std::filesystem::path TemplateFile(std::string_view path) {
    if (!sys::IsResourcePath(path)) {
        Log::Warn("ASSETS", "template path '" + std::string(path) + "' is not a resource path");
        return {};
    }
    return AssetRoot() / "templates" / (std::string(path) + ".json");
}

Object* InstantiateJson(const Json& tree, Transform* parent, bool worldPositionStays,
                        std::string_view source) {
    World* world = World::Current();
    if (!world) {
        Log::Warn("ASSETS", std::string(source) + ": no world to instantiate into");
        return nullptr;
    }
    TreeBuilder b(*world, std::string(source), TreeBuilder::Links::FromRoot);
    // Kept world placement: build unparented, so the file's values are world
    // values, then move under the parent keeping them.
    Object* root = b.Add(tree, worldPositionStays ? nullptr : parent);
    // This has to come before Finish, which wakes the root: Awake then already sees the final
    // parent and placement.
    if (root && parent && worldPositionStays) root->transform().SetParent(parent, true);
    b.Finish();
    return root;
}

Object* InstantiateFile(const std::filesystem::path& file, Transform* parent,
                        bool worldPositionStays) {
    // Holding the shared_ptr for the whole call keeps the tree alive even if code woken during the
    // build clears the cache.
    auto doc = LoadAssetJson(file);
    if (!doc) return nullptr;
    return InstantiateJson(*doc, parent, worldPositionStays, file.string());
}

Object* Instantiate(const std::string& path, Transform* parent, bool worldPositionStays) {
    auto file = TemplateFile(path);
    if (file.empty()) return nullptr;
    return InstantiateFile(file, parent, worldPositionStays);
}

Object* Instantiate(const TemplateRef& ref, Transform* parent, bool worldPositionStays) {
    if (ref.empty()) {
        Log::Warn("ASSETS", "instantiate: empty template reference");
        return nullptr;
    }
    return Instantiate(ref.path, parent, worldPositionStays);
}

}  // namespace eng
