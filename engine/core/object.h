// A scene object: name, tag, active flag, transform and components. The world
// owns every object; everyone else links to one through a Handle<Object>.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace eng {

class World;
class Component;

namespace detail {
// Component casts without dynamic_cast on every look-up: each component
// class gets a small index when its first instance is attached, and for
// every T the answer "is a component of class i a T, and where is the T in
// it" is worked out once and kept. The tables are shared by all threads;
// racing writers store the same value.
inline constexpr int kMaxComponentClasses = 1024;
inline constexpr int kCastUnknown = 0, kCastNo = INT_MIN, kCastBias = 1 << 20;
template <class T>
inline std::atomic<int> castTable[kMaxComponentClasses];
// The index of the component's class (assigned on first use).
int ComponentClassIndex(const Component& c);
template <class T>
int FillCast(Component* c, int index);
}  // namespace detail

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    Id id() const { return id_; }
    World& world() const { return world_; }
    Handle<Object> handle() const { return Handle<Object>(const_cast<Object*>(this)); }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    // Kept between changes to any active flag, parent or destruction.
    bool activeInHierarchy() const;
    // Switching an object on wakes (Awake) every component below it that has
    // not woken yet, and queues their starts.
    void SetActive(bool active);

    bool destroyed() const { return dead_; }
    bool survivesSceneLoad() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Adds a component. It wakes at once when the object is active and not
    // being constructed from data.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> c);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !IsComponentDead(*c)) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Bumped whenever a component is added, destroyed, enabled or disabled:
    // a reader that kept a list of the object's live components can tell
    // whether it still holds.
    std::uint32_t componentChanges() const { return componentChanges_; }

    // Child lookup by path, inactive children included.
    Object* Find(std::string_view path) const;
    // Creation order within the world; FindWithTag returns objects in it.
    std::uint64_t serial() const { return serial_; }
    // Full path from the scene root, "Canvas/StartScreen/Content".
    std::string path() const;

  private:
    friend class World;
    friend class Component;
    Object(World& world, std::string name);
    Component* AttachComponent(std::unique_ptr<Component> c);
    static bool IsComponentDead(const Component& c);

    World& world_;
    Id id_;
    std::uint64_t serial_ = 0;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool dead_ = false;
    bool dontDestroyOnLoad_ = false;
    bool constructing_ = false;
    mutable bool activeKept_ = false;
    // World::hierarchyChanges() when activeKept_ was found.
    mutable std::uint64_t activeAt_ = 0;
    std::uint32_t componentChanges_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// dynamic_cast<T*>(c) for components, through the class tables.
template <class T>
T* ComponentCast(Component* c);

}  // namespace eng
