// Components: the behaviour attached to scene objects.
//
// The engine calls, on the main thread:
//   Awake()   once, when the object is created active, or first switched on;
//   Start()   once, just before the first frame step, only while the
//             component is enabled and its object active;
//   Update()  every frame while enabled and active (after physics);
//   OnCollisionEnter2D / OnTriggerEnter2D after the physics step that began
//             the contact, on both objects;
//   OnDestroy() at the end of the frame in which the object was destroyed.
#pragma once

#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {

struct Collision2D {
    Handle<Object> gameObject;        // the other object
    Handle<Component> collider;       // the other object's collider
    Handle<Component> otherCollider;  // our own collider
    Handle<Component> rigidbody;      // the other object's rigid body, if it has one
    Vec2 point;                       // a contact point, world units
    Vec2 relativeVelocity;
};

struct Trigger2D {
    Handle<Object> gameObject;   // the object that entered
    Handle<Component> collider;  // its collider
};

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // The registered type name ("SlingShot").
    virtual const char* TypeName() const = 0;

    Id id() const { return id_; }
    Object& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    const std::string& name() const { return object_->name(); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
    bool destroyed() const { return dead_; }

    template <class T>
    T* GetComponent() const {
        return object_->GetComponent<T>();
    }

    // Routines owned by this component.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();
    // Runs fn after delay seconds; InvokeRepeating then every rate seconds.
    void Invoke(std::function<void()> fn, double delay);
    void InvokeRepeating(std::function<void()> fn, double delay, double rate);

    // Hooks, called by the engine only.
    virtual void Awake() {}
    virtual void Start() {}
    // The base frame step does nothing and marks the component as one the
    // frame loop need not visit again.
    virtual void Update();
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(const Trigger2D&) {}

    // The index of this component's class, for ComponentCast.
    int classIndex() const { return classIndex_; }

  private:
    friend class World;
    friend class Object;
    Object* object_ = nullptr;  // the owner; a component never outlives it
    int classIndex_ = -1;
    Id id_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool dead_ = false;
    bool noUpdate_ = false;  // its class has no frame step of its own
};

namespace detail {
template <class T>
int FillCast(Component* c, int index) {
    T* t = dynamic_cast<T*>(c);
    int v =
        t ? static_cast<int>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) + kCastBias
          : kCastNo;
    castTable<T>[index].store(v, std::memory_order_relaxed);
    return v;
}
}  // namespace detail

template <class T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    int index = c->classIndex();
    if (index < 0 || index >= detail::kMaxComponentClasses) return dynamic_cast<T*>(c);
    int v = detail::castTable<T>[index].load(std::memory_order_relaxed);
    if (v == detail::kCastUnknown) v = detail::FillCast<T>(c, index);
    if (v == detail::kCastNo) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + (v - detail::kCastBias));
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy())
        if (auto* c = GetComponent<T>()) return c;
    for (auto* child : transform_.children())
        if (auto* c = child->gameObject().GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

}  // namespace eng

// Declares the registered name of a component type, inside its class.
#define PLONK_COMPONENT(T)                       \
  public:                                        \
    static constexpr const char* kTypeName = #T; \
    const char* TypeName() const override {      \
        return kTypeName;                        \
    }
