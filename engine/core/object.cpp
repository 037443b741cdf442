/*
 * Works out a scene object's active state, attaches its components and finds things by name or
 * path. Questions about activity and scene survival walk up the transform's parents, and the
 * active answer is kept until the world's hierarchy count differs. Changes to the object update
 * its own fields first and then tell the world.
 */
#include "engine/core/object.h"

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace eng {

Object::Object(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

bool Object::activeInHierarchy() const {
    std::uint64_t now = world_.hierarchyChanges();
    if (activeAt_ == now) return activeKept_;
    bool active = !dead_;
    // Ancestors count through their active flag alone; dead_ is read for this object only.
    for (const Transform* t = &transform_; t && active; t = t->parent())
        if (!t->gameObject().active_) active = false;
    activeKept_ = active;
    activeAt_ = now;
    return active;
}

void Object::SetActive(bool active) {
    if (dead_ || active_ == active) return;
    bool wasActive = activeInHierarchy();
    active_ = active;
    // This must come between the flag change and the next query, or activeInHierarchy would give
    // back its kept answer. Under an inactive parent both answers are false, so neither hook runs.
    world_.HierarchyChanged();
    if (!wasActive && activeInHierarchy())
        world_.OnActivated(*this);
    else if (wasActive && !activeInHierarchy())
        world_.OnDeactivated(*this);
}

bool Object::survivesSceneLoad() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    // Only the root's flag decides.
    return t->gameObject().dontDestroyOnLoad_;
}

Component* Object::AddComponent(std::unique_ptr<Component> c) {
    return AttachComponent(std::move(c));
}

Component* Object::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->classIndex_ = detail::ComponentClassIndex(*raw);
    components_.push_back(std::move(c));
    world_.OnComponentAdded(*this, *raw);
    return raw;
}

bool Object::IsComponentDead(const Component& c) {
    return c.destroyed();
}

Component* Object::GetComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroyed() && typeName == c->TypeName()) return c.get();
    return nullptr;
}

Object* Object::Find(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? &t->gameObject() : nullptr;
}

std::string Object::path() const {
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

}  // namespace eng
