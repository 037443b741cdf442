/*
 * Turns JSON object trees into world objects in two passes. Add checks a tree's shape and depth,
 * then AddObject walks it recursively, creating and placing objects still marked as under
 * construction, while ReadComponents attaches components and queues their data in pending_. Finish
 * reads the queued fields, giving each component a Context that sends link paths back to Resolve,
 * and then releases the roots. roots_ and pending_ carry the state between the passes, so the Add
 * calls must come before Finish, and roots_ must stay filled while scene links are read.
 */
#include "engine/assets/tree_builder.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace eng {
namespace {

const char* KindName(const Json& j) {
    return j.type_name();
}

// How many levels of "children" a tree has (the root alone is 1). Walks with
// its own stack, so a hostile file cannot exhaust the call stack here.
int ChildDepth(const Json& tree) {
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> todo{{&tree, 1}};
    while (!todo.empty()) {
        auto [node, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        // One level past the limit is enough to refuse the tree, so the walk stops there. With a
        // limit of 64 the result is 65 for any deeper tree, not its true depth.
        if (depth > TreeBuilder::kMaxDepth) break;
        auto it = node->find("children");
        if (it == node->end() || !it->is_array()) continue;
        // Items that are not objects add no level here; AddObject warns about them when it reaches
        // them.
        for (const Json& child : *it)
            if (child.is_object()) todo.emplace_back(&child, depth + 1);
    }
    return deepest;
}

}  // namespace

// Ties link lookup during a field read to the tree the component belongs to. It borrows the
// builder and the root, so it must not outlive the step of Finish that makes it.
class TreeBuilder::Context final : public FieldContext {
  public:
    Context(const TreeBuilder& b, Object* root) : builder_(b), root_(root) {}
    Object* ResolvePath(std::string_view path) override { return builder_.Resolve(path, root_); }

  private:
    const TreeBuilder& builder_;
    Object* root_;
};

TreeBuilder::TreeBuilder(World& world, std::string source, Links links)
    : world_(world), source_(std::move(source)), links_(links) {}

// With an object path the line reads like: level.json: object 'Canvas/Menu': message. An empty
// path leaves the object part out, for problems with a whole tree.
void TreeBuilder::Warn(std::string_view objectPath, std::string_view message) const {
    std::string line = source_;
    if (!objectPath.empty()) line.append(": object '").append(objectPath).append("'");
    line.append(": ").append(message);
    Log::Warn("ASSETS", line);
}

Object* TreeBuilder::Add(const Json& tree, Transform* parent) {
    if (!tree.is_object()) {
        Warn("", std::string("expected an object tree, got ") + KindName(tree));
        return nullptr;
    }
    // Tested before anything is created, so a refused tree leaves no objects behind. It also
    // bounds the recursion in AddObject.
    if (ChildDepth(tree) > kMaxDepth) {
        Warn("", "children nested deeper than " + std::to_string(kMaxDepth) + " levels; not built");
        return nullptr;
    }
    // The null root tells AddObject that the object it creates is itself the root; that root is
    // then passed down to all descendants.
    Object* root = AddObject(tree, parent, "", nullptr);
    // The order kept here is the order in which Finish wakes the roots and in which Resolve tries
    // roots of the same name.
    roots_.push_back(root);
    return root;
}

Object* TreeBuilder::AddObject(const Json& tree, Transform* parent, const std::string& parentPath,
                               Object* root) {
    // A missing or non-string name does not stop the build: the object gets this default, which
    // then also appears in the paths of its descendants' messages.
    std::string name = "GameObject";
    if (auto it = tree.find("name"); it != tree.end()) {
        if (it->is_string())
            name = it->get<std::string>();
        else
            Warn(parentPath.empty() ? name : parentPath + "/?", "field 'name': expected a string");
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    Object& o = world_.CreateObject(name, parent, /*constructing=*/true);
    if (!root) root = &o;

    // Keys handled outside this loop are passed over. Whatever is left apart from 'tag' and
    // 'active' is reported, which brings misspelt fields to light.
    for (auto& [key, value] : tree.items()) {
        if (key == "name" || key == "transform" || key == "rect" || key == "components" ||
            key == "children")
            continue;
        if (key == "tag") {
            if (value.is_string())
                o.SetTag(value.get<std::string>());
            else
                Warn(path, "field 'tag': expected a string");
        } else if (key == "active") {
            if (value.is_boolean())
                o.SetActive(value.get<bool>());
            else
                Warn(path, "field 'active': expected true or false");
        } else {
            Warn(path, "unknown field '" + key + "'");
        }
    }

    // Placement comes first, so the transform is already a rect, where one is asked for, when
    // components are attached and children are parented to it.
    ReadPlacement(tree, o, path);
    if (auto it = tree.find("components"); it != tree.end()) ReadComponents(*it, o, path, root);

    if (auto it = tree.find("children"); it != tree.end()) {
        if (!it->is_array()) {
            Warn(path, "field 'children': expected a list");
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                const Json& child = (*it)[i];
                if (!child.is_object()) {
                    Warn(path, "children item " + std::to_string(i) + ": expected an object");
                    continue;
                }
                AddObject(child, &o.transform(), path, root);
            }
        }
    }
    return &o;
}

void TreeBuilder::ReadPlacement(const Json& tree, Object& o, const std::string& path) {
    auto tIt = tree.find("transform");
    auto rIt = tree.find("rect");
    const bool hasT = tIt != tree.end(), hasR = rIt != tree.end();
    if (hasT && hasR) Warn(path, "both 'transform' and 'rect' given; using 'rect'");
    if (!hasT && !hasR) return;
    // When both blocks are present 'rect' wins as a whole; nothing from 'transform' is merged in.
    const Json& p = hasR ? *rIt : *tIt;
    const char* block = hasR ? "rect" : "transform";
    if (!p.is_object()) {
        Warn(path, std::string("field '") + block + "': expected an object");
        return;
    }
    Transform& t = o.transform();
    // Done before the loop and even for an empty 'rect' block, so the rect setters below have a
    // rect to work on.
    if (hasR) t.MakeRect();

    auto report = [&](std::string_view key, std::string& err) {
        Warn(path, std::string("field '") + block + "." + std::string(key) + "': " + err);
    };
    auto vec2 = [&](std::string_view key, const Json& value, auto set) {
        Vec2 v;
        std::string err;
        if (FieldTraits<Vec2>::Read(value, v, nullptr, err))
            set(v);
        else
            report(key, err);
    };

    for (auto& [key, value] : p.items()) {
        std::string err;
        if (key == "rotation") {
            // The range is tested on the double before it is narrowed to float. A number such as
            // 1e300 thus gets its own message, apart from the one for a wrong type.
            if (value.is_number() && FitsFloat(value.get<double>()))
                t.SetLocalRotation(value.get<float>());
            else if (value.is_number())
                report(key, err = "number out of range");
            else
                report(key, err = "expected a number");
        } else if (key == "scale") {
            Vec3 s{1, 1, 1};
            if (FieldTraits<Vec3>::Read(value, s, nullptr, err)) {
                // For example, [2, 3] sets a scale of (2, 3, 1).
                if (value.size() == 2) s.z = 1;  // a 2D scale leaves depth alone
                t.SetLocalScale(s);
            } else {
                report(key, err);
            }
        } else if (!hasR && key == "position") {
            Vec3 v;
            if (FieldTraits<Vec3>::Read(value, v, nullptr, err))
                t.SetLocalPosition(v);
            else
                report(key, err);
        } else if (hasR && key == "anchoredPosition") {
            Vec3 v;
            if (FieldTraits<Vec3>::Read(value, v, nullptr, err))
                t.SetAnchoredPosition3D(v);
            else
                report(key, err);
        } else if (hasR && key == "anchorMin") {
            // SetAnchors takes both corners at once, so each key hands back the other corner's
            // present value. With only 'anchorMin' given, the maximum stays as it was.
            vec2(key, value, [&](Vec2 v) { t.SetAnchors(v, t.anchorMax()); });
        } else if (hasR && key == "anchorMax") {
            vec2(key, value, [&](Vec2 v) { t.SetAnchors(t.anchorMin(), v); });
        } else if (hasR && key == "pivot") {
            vec2(key, value, [&](Vec2 v) { t.SetPivot(v); });
        } else if (hasR && key == "size") {
            vec2(key, value, [&](Vec2 v) { t.SetSizeDelta(v); });
        } else {
            Warn(path, std::string("unknown field '") + block + "." + key + "'");
        }
    }
}

void TreeBuilder::ReadComponents(const Json& list, Object& o, const std::string& path,
                                 Object* root) {
    if (!list.is_array()) {
        Warn(path, "field 'components': expected a list");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        const std::string item = "components item " + std::to_string(i);
        if (!c.is_object()) {
            Warn(path, item + ": expected an object");
            continue;
        }
        auto typeIt = c.find("type");
        if (typeIt == c.end() || !typeIt->is_string()) {
            Warn(path, item + ": field 'type': expected a component type name");
            continue;
        }
        const std::string typeName = typeIt->get<std::string>();
        const TypeInfo* type = Registry::Get().Find(typeName);
        // An unknown type drops only this component; the object, its other components and its
        // children are still built.
        if (!type) {
            Warn(path, "unknown component type '" + typeName + "', skipped");
            continue;
        }
        Component* comp = o.AddComponent(type->make());
        if (auto en = c.find("enabled"); en != c.end()) {
            if (en->is_boolean())
                comp->SetEnabled(en->get<bool>());
            else
                Warn(path, "component " + typeName + ": field 'enabled': expected true or false");
        }
        // Fields wait for Finish because a link may point to an object not created yet. The tree's
        // root is stored too, since template links are resolved from there and not from the
        // component's own object.
        pending_.push_back({comp, type, c, path, root});
    }
}

Object* TreeBuilder::Resolve(std::string_view path, Object* root) const {
    if (links_ == Links::FromRoot) {
        if (!root) return nullptr;
        Transform* t = root->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // Scene: the first part names a root, in file order.
    auto slash = path.find('/');
    // 'Canvas/Menu/Play' splits into 'Canvas' and 'Menu/Play'. Without a slash, first is the whole
    // path and rest is empty.
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Root names may repeat: if a matching root has no such descendant, the search goes on to the
    // next root of that name.
    for (Object* r : roots_) {
        if (!r || r->name() != first) continue;
        if (Transform* t = r->transform().Find(rest)) return &t->gameObject();
    }
    return nullptr;
}

void TreeBuilder::Finish() {
    // The fields of all trees are read before any root is released, so no Awake can see another
    // object of the file with its fields still unread.
    for (auto& pc : pending_) {
        Context ctx(*this, pc.root);
        for (auto& [key, value] : pc.data.items()) {
            // ReadComponents has already dealt with these two keys; looking them up as fields
            // would report them as unknown.
            if (key == "type" || key == "enabled") continue;
            const FieldInfo* f = pc.type->FindField(key);
            const std::string where = "component " + pc.type->name + ": field '" + key + "'";
            if (!f) {
                Warn(pc.objectPath, "component " + pc.type->name + ": unknown field '" + key + "'");
                continue;
            }
            std::string err;
            // A failed read is only reported, and the component's remaining fields are still read.
            if (!f->read(*pc.component, value, &ctx, err)) Warn(pc.objectPath, where + ": " + err);
        }
    }
    // The component pointers are dropped before the roots wake, as code run on waking may destroy
    // what they point to.
    pending_.clear();
    // Waking one root can destroy a later one, hence the test just before each call.
    for (Object* r : roots_)
        if (r && !r->destroyed()) world_.FinishConstruction(*r);
    roots_.clear();
}

}  // namespace eng
