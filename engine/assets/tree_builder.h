// Builds scene objects from their JSON form (see FORMAT.md) into a world.
//
// Used by templates (Instantiate) and scenes. In two passes: Add() creates
// each tree's objects, placements and components with the objects marked as
// being constructed, so nothing wakes; Finish() then fills every component's
// fields, resolving links once every object of the file exists (so order in
// the file does not matter), and wakes each root with
// World::FinishConstruction, so Awake sees its data.
//
// Bad data never stops a build: each problem is one ASSETS warning naming the
// file, the object path and the field, and the field keeps its default (an
// unknown component type is skipped).
//
// A builder lives for one call; it holds raw pointers to the objects it made
// only between Add and Finish, within the same frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace eng {

class TreeBuilder {
  public:
    // How a link's path is read. Template: relative to the file's one root
    // ("Slingshot/LeftFork", "." for the root). Scene: the first part names a
    // root of the scene ("Canvas/StartScreen").
    enum class Links { FromRoot, FromSceneRoots };

    // `source` names the file in messages (its path, or "<memory>").
    TreeBuilder(World& world, std::string source, Links links);
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    // Objects nest at most this deep (the root is level 1).
    static constexpr int kMaxDepth = 64;

    // Creates one tree under `parent` (its placement read as local values).
    // nullptr, with a warning, when `tree` is not an object or its children
    // nest deeper than kMaxDepth.
    Object* Add(const Json& tree, Transform* parent);
    // Fills fields, resolves links and wakes the roots, in the order added.
    void Finish();

    void Warn(std::string_view objectPath, std::string_view message) const;

  private:
    struct PendingComponent {
        Component* component;
        const TypeInfo* type;
        Json data;  // a copy: the caller's tree may be gone by Finish
        std::string objectPath;
        Object* root;
    };
    class Context;

    Object* AddObject(const Json& tree, Transform* parent, const std::string& parentPath,
                      Object* root);
    void ReadPlacement(const Json& tree, Object& o, const std::string& path);
    void ReadComponents(const Json& list, Object& o, const std::string& path, Object* root);
    Object* Resolve(std::string_view path, Object* root) const;

    World& world_;
    std::string source_;
    Links links_;
    std::vector<Object*> roots_;
    std::vector<PendingComponent> pending_;
};

}  // namespace eng
