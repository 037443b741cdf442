// The world: owner of every scene object, and the frame loop.
//
// One frame, in order (Frame):
//   1. systems' BeginFrame (input is polled)
//   2. pending starts run (also those queued by starts in this phase)
//   3. physics: fixed steps of 1/60 s with capped catch-up; each step's
//      contact and trigger events go to both objects after the step
//   4. Update of every enabled component on an active object, over a
//      snapshot in creation order
//   5. routines, tweens and key-frame animations advance by the frame time
//   6. systems' Draw
//   7. end-of-frame waits resume
//   8. destroyed objects are freed (OnDestroy, then memory)
//   9. a requested scene load takes effect
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"

namespace eng {

class Animation;
class Services;

namespace detail {
// A small number for each type whose systems or tracked components a world
// is asked for, so that the world finds them by index rather than by a search.
std::size_t NextTypeSlot();
template <class T>
std::size_t TypeSlot() {
    static const std::size_t slot = NextTypeSlot();
    return slot;
}
}  // namespace detail

// An engine service that takes part in the frame (physics, input, drawing).
class System {
  public:
    virtual ~System() = default;
    virtual void BeginFrame() {}
    // One fixed physics step; deliver the step's events before returning.
    virtual void FixedStep(double dt) { (void)dt; }
    virtual void Draw() {}
    // A scene load is about to destroy the scene's objects / has built the new one.
    virtual void OnSceneUnload() {}
    virtual void OnSceneLoaded() {}

    // The world that owns the system; null until it is added to one. A
    // system takes what it needs from its world, never from the current one.
    World* world() const { return world_; }

  protected:
    // Once, when the system has been added to its world.
    virtual void OnAdded() {}

  private:
    friend class World;
    World* world_ = nullptr;
};

struct TimeState {
    double deltaTime = 1.0 / 60.0;  // this frame's time
    double time = 0;                // game time at the start of this frame
    unsigned long long frameCount = 0;
    double fixedDeltaTime = 1.0 / 60.0;
    int maxCatchUpSteps = 5;
    double fixedAccumulator = 0;
};

// Builds scene number `index` (named `name`) into the world; returns false
// when the scene cannot be built. Set by the asset layer.
using SceneLoader = std::function<bool(World&, int index, const std::string& name)>;
// Whether scene `name` can be built, asked before the current scene is torn
// down; false (reported by the check) keeps the current scene.
using SceneCheck = std::function<bool(int index, const std::string& name)>;

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the game code runs in. Constructing a world makes it
    // current; destroying it restores the previous one.
    static World* Current();
    // The services the world was made in: its state outside the world
    // (input, the screen, preferences...).
    Services& services() const { return *services_; }
    // Counts the changes that can change whether one of the world's objects
    // is active in the hierarchy (active flags, parents, destruction): the
    // key of the objects' cached answers.
    std::uint64_t hierarchyChanges() const { return hierarchyChanges_; }
    void HierarchyChanged() { ++hierarchyChanges_; }
    // Unique for the process: tells a world from a later one at the same address.
    std::uint64_t uid() const { return uid_; }

    // Objects. `constructing` objects are being filled from data: their
    // components wake only at FinishConstruction.
    Object& CreateObject(std::string name, Transform* parent = nullptr, bool constructing = false);
    void FinishConstruction(Object& root);
    void Destroy(Object& o);
    void Destroy(Component& c);
    void DontDestroyOnLoad(Object& o);

    Object* Resolve(Id id) const {
        if (!id || id.index >= table_.size()) return nullptr;
        const Entry& e = table_[id.index];
        return e.gen == id.gen ? e.object : nullptr;
    }
    Component* ResolveComponent(Id id) const {
        if (!id || id.index >= table_.size()) return nullptr;
        const Entry& e = table_[id.index];
        return e.gen == id.gen ? e.component : nullptr;
    }
    bool IsAlive(Id id) const {
        if (!id || id.index >= table_.size()) return false;
        return table_[id.index].gen == id.gen;
    }

    // Active objects with the tag, in creation order.
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindGameObjectsWithTag(std::string_view tag) const;
    // Root objects (no parent), live, in creation order.
    std::vector<Object*> Roots() const;
    // Every live object in creation order.
    std::vector<Object*> AllObjects() const;
    // First live component of the type name, in creation order; active first.
    Component* FindComponent(std::string_view typeName) const;
    // Components that are a T, in creation order, the destroyed ones among
    // them until the end of the frame: a list the world keeps as components
    // come and go (made on first use). Entries are Component pointers to
    // a T (ComponentCast<T> gives the T). Do not hold across frames.
    template <class T>
    const std::vector<Component*>& ComponentsOf() {
        std::size_t slot = detail::TypeSlot<T>();
        if (slot < trackedBySlot_.size() && trackedBySlot_[slot]) return trackedBySlot_[slot]->list;
        return Tracked(slot, [](Component* c) { return ComponentCast<T>(c) != nullptr; });
    }

    template <class T>
    T* FindObjectOfType() const {
        for (auto& o : objects_)
            if (!o->destroyed() && o->activeInHierarchy())
                if (auto* c = o->GetComponent<T>()) return c;
        return nullptr;
    }

    // The frame.
    void Frame(double dt);
    // While suspended (a full-screen ad is in front, as a phone sends the
    // app to the background), a frame runs the systems' BeginFrame and Draw
    // only: no starts, physics, frame steps, routines or tweens, and game
    // time stands still. Set from a BeginFrame, it holds from that frame on.
    void SetSuspended(bool suspended) { suspended_ = suspended; }
    bool suspended() const { return suspended_; }
    const TimeState& time() const { return time_; }
    TimeState& time() { return time_; }

    // Scenes by build index; loads take effect at the end of the frame.
    void SetBuildScenes(std::vector<std::string> names) { buildScenes_ = std::move(names); }
    const std::vector<std::string>& buildScenes() const { return buildScenes_; }
    void SetSceneLoader(SceneLoader loader) { loader_ = std::move(loader); }
    // A load that fails the check keeps the current scene, with a warning.
    void SetSceneCheck(SceneCheck check) { check_ = std::move(check); }
    void LoadScene(int index);
    void LoadScene(std::string_view name);
    int activeSceneIndex() const { return activeScene_; }
    const std::string& activeSceneName() const { return activeSceneName_; }
    // Loads a scene now, outside the frame (start-up and tests). Scenes not
    // in the build list load by name and have index -1.
    bool LoadSceneNow(int index);
    bool LoadSceneNow(std::string_view name);
    bool sceneLoadPending() const { return loadPending_; }

    // Systems, owned by the world; drawn and stepped in the order added.
    template <class T, class... A>
    T& AddSystem(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *s;
        systems_.push_back(std::move(s));
        foundSystems_.clear();
        System& added = ref;
        added.world_ = this;
        added.OnAdded();
        return ref;
    }
    // The first system that is a T, in the order added (kept until a system is added).
    template <class T>
    T* FindSystem() const {
        std::size_t slot = detail::TypeSlot<T>();
        if (slot < foundSystems_.size() && foundSystems_[slot].known)
            return static_cast<T*>(foundSystems_[slot].system);
        T* found = nullptr;
        for (auto& s : systems_)
            if ((found = dynamic_cast<T*>(s.get()))) break;
        if (slot >= foundSystems_.size()) foundSystems_.resize(slot + 1);
        foundSystems_[slot] = {true, found};
        return found;
    }

    // Routines, tweens and animations; used by Component, Tween and Animation.
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(Id owner);
    Tween& AddTween(std::unique_ptr<Tween> t);
    bool IsTweening(Id target) const;
    void KillTweens(Id target);
    std::size_t routineCount() const;
    std::size_t tweenCount() const;

    // Internal, for Object and Component.
    void OnComponentAdded(Object& o, Component& c);
    void OnActivated(Object& o);
    void OnDeactivated(Object& o);
    void OnEnabled(Component& c);
    // A component turned out to have no frame step (its class keeps the base one).
    void OnNoUpdate() { updatersStale_ = true; }
    // Counts components added, destroyed, enabled and disabled in this world
    // (and on `o`, the object they belong to): a reader that kept what it
    // found among them can tell whether it holds.
    std::uint64_t componentChanges() const { return componentChanges_; }
    void OnComponentChanged(Object& o) {
        ++o.componentChanges_;
        ++componentChanges_;
    }
    bool inFrame() const { return inFrame_; }

  private:
    struct Entry {
        Object* object = nullptr;
        Component* component = nullptr;
        std::uint32_t gen = 0;
    };
    struct RoutineEntry {
        unsigned long long serial = 0;
        Id owner;  // component
        Routine::handle_type handle;
        bool dead = false;
    };

    struct TrackedList {
        bool (*matches)(Component*);
        std::vector<Component*> list;
    };
    const std::vector<Component*>& Tracked(std::size_t slot, bool (*matches)(Component*));
    struct FoundSystem {
        bool known = false;
        void* system = nullptr;  // the T* FindSystem<T> found, or null
    };

    Id Register(Object* o, Component* c);
    void Unregister(Id id);
    void MarkDead(Object& o);
    void WakeTree(Object& o);
    void Wake(Component& c);
    void RunPendingStarts();
    void RunUpdates();
    void AdvanceRoutines(bool endOfFrame);
    void AdvanceTweens(double dt);
    void AdvanceAnimations(double dt);
    void Flush();
    bool ApplySceneLoad(int index, const std::string& name);
    void StopRoutinesInTree(Object& o);
    void Resume(RoutineEntry& r);

    Services* services_;
    std::uint64_t hierarchyChanges_ = 1;
    World* previous_ = nullptr;
    std::uint64_t uid_ = 0;
    std::vector<Entry> table_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::unique_ptr<Object>> objects_;  // creation order
    std::vector<Component*> components_;            // creation order
    // components_ less those known to have no frame step, and the frame
    // loop's snapshot of them.
    std::vector<Component*> updaters_;
    bool updatersStale_ = false;
    std::vector<Id> updateSnapshot_;
    std::vector<Id> animationSnapshot_;
    std::vector<std::unique_ptr<TrackedList>> tracked_;  // stable addresses
    std::vector<TrackedList*> trackedBySlot_;            // by TypeSlot
    mutable std::vector<FoundSystem> foundSystems_;      // by TypeSlot
    std::vector<Id> pendingStarts_;
    std::vector<RoutineEntry> routines_;
    std::vector<std::unique_ptr<Tween>> tweens_;
    std::vector<std::unique_ptr<System>> systems_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t componentChanges_ = 0;
    unsigned long long nextRoutine_ = 1;
    bool anyDead_ = false;
    TimeState time_;

    std::vector<std::string> buildScenes_;
    SceneLoader loader_;
    SceneCheck check_;
    int activeScene_ = -1;
    std::string activeSceneName_;
    bool loadPending_ = false;
    int pendingScene_ = -1;
    std::string pendingSceneName_;
    bool inFrame_ = false;
    bool suspended_ = false;
};

// Shorthands for game code, acting on the current world.
inline World& CurrentWorld() {
    return *World::Current();
}
double DeltaTime();
double GameTime();
void Destroy(Object* o);
void Destroy(Component* c);

}  // namespace eng
