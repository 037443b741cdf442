/*
 * Keeps a world's objects and components in a slot table of generation-numbered ids and steps them
 * through the frame. Creation registers an id, waking a component queues its Start, and Frame then
 * runs starts, physics, updates, routines, tweens, animations and drawing in turn. Destruction has
 * two stages: MarkDead ends ids, routines and tweens at once, while Flush later calls OnDestroy
 * and frees the memory, so a component can be destroyed from inside its own call. Loops that run
 * component code walk indexes or snapshots of ids, because that code may add or destroy things.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/core/animation.h"
#include "engine/core/log.h"
#include "engine/core/services.h"

namespace eng {
namespace {
// The world being run is the current services' (a thread runs one world at a
// time, and several threads may each run their own: the level verifier does).
World* Running() {
    return Services::Current().world;
}
// Generations are unique across the process, so a handle never resolves in a
// world other than its own, nor to a later occupant of its slot.
std::atomic<std::uint32_t> g_nextGen{1};
std::atomic<std::uint64_t> g_nextWorld{1};
// Repeated subtraction of frame times can leave a tiny positive rest; a wait this close to zero
// counts as over instead of costing one more frame.
constexpr double kWaitEpsilon = 1e-6;
}  // namespace

namespace detail {
Object* ResolveObject(Id id) {
    World* w = Running();
    return w ? w->Resolve(id) : nullptr;
}
Component* ResolveComponent(Id id) {
    World* w = Running();
    return w ? w->ResolveComponent(id) : nullptr;
}
void DereferencedEmptyHandle() {
    std::fputs("a handle to a destroyed or missing object was dereferenced\n", stderr);
    std::abort();
}
// Frame raises frameCount at its end, so between frames the last frame run is one less: after the
// first frame the count is 1 and this gives 0. A number taken between frames is thus below that of
// the next frame.
long long CurrentFrame() {
    World* w = Running();
    if (!w) return 0;
    auto f = static_cast<long long>(w->time().frameCount);
    return w->inFrame() ? f : f - 1;
}
}  // namespace detail

bool IsAlive(Id id) {
    World* w = Running();
    return w && w->IsAlive(id);
}

double DeltaTime() {
    World* w = Running();
    return w ? w->time().deltaTime : 0;
}
double GameTime() {
    World* w = Running();
    return w ? w->time().time : 0;
}
// Goes to the world that owns the object, which need not be the one running on this thread. Null
// is ignored.
void Destroy(Object* o) {
    if (o) o->world().Destroy(*o);
}
void Destroy(Component* c) {
    if (c) c->gameObject().world().Destroy(*c);
}

// previous_ must read services_->world before the body overwrites it; services_ is declared ahead
// of previous_, so it is already set by then.
World::World() : services_(&Services::Current()), previous_(services_->world), uid_(g_nextWorld++) {
    services_->world = this;
}

// Makes itself the running world first, so that handles used inside OnDestroy resolve here.
// Systems are cleared last, after the objects whose OnDestroy may still reach them.
World::~World() {
    World* saved = services_->world;
    services_->world = this;
    // Only roots are named: MarkDead takes their descendants along.
    for (auto& o : objects_)
        if (!o->dead_ && !o->transform_.parent()) Destroy(*o);
    Flush();
    // Flush destroys only the coroutine frames marked dead. The entries hold bare handles, so
    // clearing the vector alone would leak the frames that remain.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    tweens_.clear();
    foundSystems_.clear();
    systems_.clear();
    // If another world was current on entry it stays current; otherwise the one that preceded this
    // world returns.
    services_->world = saved == this ? previous_ : saved;
}

World* World::Current() {
    return Running();
}

// ---------------------------------------------------------------- table

Id World::Register(Object* o, Component* c) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table_.size());
        table_.emplace_back();
    }
    // A reused slot gets a new generation too, so ids given to its former occupant no longer
    // match.
    std::uint32_t gen = g_nextGen++;
    if (gen == 0) gen = g_nextGen++;  // 0 never names a live target
    table_[index] = {o, c, gen};
    return {index, gen};
}

// The generation check makes a second call for the same id do nothing, which keeps a slot from
// entering freeSlots_ twice. Clearing the entry sets its generation to 0, so old ids fail at once.
void World::Unregister(Id id) {
    if (id.index >= table_.size() || table_[id.index].gen != id.gen) return;
    table_[id.index] = {};
    freeSlots_.push_back(id.index);
}

// ---------------------------------------------------------------- objects

Object& World::CreateObject(std::string name, Transform* parent, bool constructing) {
    auto o = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    o->id_ = Register(o.get(), nullptr);
    o->serial_ = nextSerial_++;
    o->constructing_ = constructing;
    // With a parent already destroyed the new object stays a root.
    if (parent && !parent->gameObject().destroyed()) o->transform_.SetParent(parent, false);
    objects_.push_back(std::move(o));
    return *objects_.back();
}

// Clears the flag on the whole subtree before waking any of it: WakeTree turns back at objects
// still under construction, and an Awake may already add to or activate a relative.
void World::FinishConstruction(Object& root) {
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->constructing_ = false;
        for (auto* c : o->transform_.children()) stack.push_back(&c->gameObject());
    }
    if (!root.dead_ && root.activeInHierarchy()) WakeTree(root);
}

namespace detail {
// One sequence serves both systems and tracked components, so either slot vector may have gaps:
// null pointers in trackedBySlot_, unknown entries in foundSystems_.
std::size_t NextTypeSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}
}  // namespace detail

// Scans all components once, on first use; OnComponentAdded and Flush keep the list up to date
// afterwards. Each list has its own heap block, so a returned reference survives the growth of
// tracked_.
const std::vector<Component*>& World::Tracked(std::size_t slot, bool (*matches)(Component*)) {
    auto t = std::make_unique<TrackedList>(TrackedList{matches, {}});
    for (Component* c : components_)
        if (!c->dead_ && matches(c)) t->list.push_back(c);
    if (slot >= trackedBySlot_.size()) trackedBySlot_.resize(slot + 1, nullptr);
    trackedBySlot_[slot] = t.get();
    tracked_.push_back(std::move(t));
    return tracked_.back()->list;
}

// The component enters the table and the lists before Wake, so its own Awake can already find it.
// On an inactive or constructing object Awake waits for WakeTree.
void World::OnComponentAdded(Object& o, Component& c) {
    c.id_ = Register(nullptr, &c);
    components_.push_back(&c);
    updaters_.push_back(&c);
    OnComponentChanged(o);
    for (auto& t : tracked_)
        if (t->matches(&c)) t->list.push_back(&c);
    if (!o.constructing_ && !o.dead_ && o.activeInHierarchy()) Wake(c);
}

void World::Wake(Component& c) {
    // Set before the call, so that a WakeTree set off from inside Awake does not run Awake a
    // second time.
    c.awoken_ = true;
    c.Awake();
    // Asked after Awake, which may have destroyed or disabled the component or deactivated its
    // object.
    if (!c.dead_ && c.enabled_ && !c.started_ && c.gameObject().activeInHierarchy())
        pendingStarts_.push_back(c.id_);
}

void World::WakeTree(Object& o) {
    if (o.dead_ || o.constructing_ || !o.activeInHierarchy()) return;
    // Awake may add components or children; index loops see them.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.dead_) continue;
        // An awoken component may have lost its queued start, since RunPendingStarts drops entries
        // that are inactive or disabled at that moment; here it is queued again.
        if (!c.awoken_)
            Wake(c);
        else if (c.enabled_ && !c.started_)
            pendingStarts_.push_back(c.id_);
        // An Awake may have destroyed or deactivated this object; components not yet reached then
        // wait for the next activation.
        if (o.dead_ || !o.activeInHierarchy()) return;
    }
    // Awake may reparent or destroy children, so the walk uses a copy of handles; a destroyed
    // child yields null.
    std::vector<Handle<Object>> children;
    for (auto* t : o.transform_.children()) children.emplace_back(&t->gameObject());
    for (auto& h : children)
        if (Object* child = h.get(); child && child->active_) WakeTree(*child);
}

void World::OnActivated(Object& o) {
    WakeTree(o);
}

void World::OnDeactivated(Object& o) {
    StopRoutinesInTree(o);
}

// A component that has not awoken is left out, because Wake will queue its start.
void World::OnEnabled(Component& c) {
    Object& o = c.gameObject();
    if (c.awoken_ && !c.started_ && !o.constructing_ && o.activeInHierarchy())
        pendingStarts_.push_back(c.id_);
}

// Ends the ids of the object, its components and its live descendants at once, but frees nothing.
// awoken_ is left as it is, since Flush reads it to decide who gets OnDestroy.
void World::MarkDead(Object& o) {
    o.dead_ = true;
    OnComponentChanged(o);
    HierarchyChanged();
    for (auto& c : o.components_) {
        if (c->dead_) continue;
        c->dead_ = true;
        StopRoutines(c->id_);
        Unregister(c->id_);
    }
    KillTweens(o.id_);
    Unregister(o.id_);
    for (auto* child : o.transform_.children())
        if (!child->gameObject().dead_) MarkDead(child->gameObject());
}

void World::Destroy(Object& o) {
    if (o.dead_) return;
    MarkDead(o);
    // Take the subtree out of the hierarchy at once, so that child counts and
    // path lookups no longer see it.
    o.transform_.DetachFromParent();
    anyDead_ = true;
}

void World::Destroy(Component& c) {
    if (c.dead_) return;
    c.dead_ = true;
    OnComponentChanged(c.gameObject());
    StopRoutines(c.id_);
    Unregister(c.id_);
    anyDead_ = true;
}

// The flag goes on the root because ApplySceneLoad looks at roots only; the whole tree is kept.
void World::DontDestroyOnLoad(Object& o) {
    o.transform_.root()->gameObject().dontDestroyOnLoad_ = true;
}

Object* World::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->dead_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<Object*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (!o->dead_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

std::vector<Object*> World::Roots() const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (!o->dead_ && !o->transform_.parent()) out.push_back(o.get());
    return out;
}

std::vector<Object*> World::AllObjects() const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (!o->dead_) out.push_back(o.get());
    return out;
}

Component* World::FindComponent(std::string_view typeName) const {
    Component* inactive = nullptr;
    // An active match returns at once; the first inactive one is remembered as the fallback.
    for (auto* c : components_) {
        if (c->dead_ || typeName != c->TypeName()) continue;
        if (c->gameObject().activeInHierarchy()) return c;
        if (!inactive) inactive = c;
    }
    return inactive;
}

// ---------------------------------------------------------------- frame

void World::Frame(double dt) {
    // The systems' facades (input, the screen, preferences...) answer from
    // this world's services, whichever are current on the thread.
    ServicesScope scope(*services_);
    inFrame_ = true;
    time_.deltaTime = dt;
    for (auto& s : systems_) s->BeginFrame();
    if (suspended_) {
        // Only input and drawing; the game and its time stand still.
        for (auto& s : systems_) s->Draw();
        // Suspended frames are counted although time_.time does not move.
        ++time_.frameCount;
        inFrame_ = false;
        return;
    }
    RunPendingStarts();

    time_.fixedAccumulator += dt;
    int steps = 0;
    // The tolerance lets a sum that rounding left just short of a step still count as one. The
    // subtraction can then end slightly below zero, which is reset after the loop.
    while (time_.fixedAccumulator >= time_.fixedDeltaTime - 1e-9) {
        // With the default values a frame of 0.5 s owes 30 steps: five run, and the remaining 25
        // are dropped.
        if (steps == time_.maxCatchUpSteps) {
            // After a stall, drop the time we cannot catch up on rather than
            // spiral into ever longer frames.
            time_.fixedAccumulator = 0;
            break;
        }
        for (auto& s : systems_) s->FixedStep(time_.fixedDeltaTime);
        time_.fixedAccumulator -= time_.fixedDeltaTime;
        ++steps;
    }
    if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;

    RunUpdates();
    AdvanceRoutines(false);
    AdvanceTweens(dt);
    AdvanceAnimations(dt);
    for (auto& s : systems_) s->Draw();
    AdvanceRoutines(true);
    Flush();
    if (loadPending_) {
        loadPending_ = false;
        ApplySceneLoad(pendingScene_, pendingSceneName_);
    }
    time_.time += dt;
    ++time_.frameCount;
    inFrame_ = false;
}

void World::RunPendingStarts() {
    // Starts queued by a Start run in this same phase.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = ResolveComponent(pendingStarts_[i]);
        // Skipped entries are not kept for later; OnEnabled or WakeTree queues them again. An id
        // queued twice is stopped by started_, which is set before Start runs.
        if (!c || c->started_ || !c->enabled_ || !c->awoken_) continue;
        Object& o = c->gameObject();
        if (o.constructing_ || !o.activeInHierarchy()) continue;
        c->started_ = true;
        c->Start();
    }
    pendingStarts_.clear();
}

void World::RunUpdates() {
    if (updatersStale_) {
        updatersStale_ = false;
        std::erase_if(updaters_, [](Component* c) { return c->noUpdate_; });
    }
    // Ids, not pointers, are kept, so a component destroyed by an earlier Update no longer
    // resolves. enabled_ and activity are asked at its turn, so changes made earlier in the pass
    // count.
    std::vector<Id>& snapshot = updateSnapshot_;
    snapshot.clear();
    for (auto* c : updaters_)
        if (!c->dead_ && c->started_) snapshot.push_back(c->id_);
    for (Id id : snapshot) {
        Component* c = ResolveComponent(id);
        if (c && c->enabled_ && c->gameObject().activeInHierarchy()) c->Update();
    }
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    // release hands over the coroutine frame: from here it must either be destroyed or be stored
    // in routines_.
    auto h = routine.release();
    if (!h) return {};
    if (owner.dead_ || !owner.gameObject().activeInHierarchy()) {
        Log::Warn("CORE",
                  "a routine of '" + owner.gameObject().path() + "' cannot start: " +
                      (owner.dead_ ? "its component is destroyed" : "its object is inactive"));
        h.destroy();
        return {};
    }
    unsigned long long serial = nextRoutine_++;
    // Stored before the first step, so that a step which destroys or deactivates its owner finds
    // the entry to mark.
    routines_.push_back({serial, owner.id_, h, false});
    h.resume();  // the first step runs now, up to its first wait
    // The first step may have started other routines and moved the vector, so the entry is found
    // again by serial, from the back where it is likely near.
    if (h.promise().done)
        for (auto it = routines_.rbegin(); it != routines_.rend(); ++it)
            if (it->serial == serial) {
                it->dead = true;
                break;
            }
    return {serial};
}

// Only marks the entry. A routine may stop itself, and a coroutine frame must not be destroyed
// while it runs; Flush does that later.
void World::StopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r.serial == id.serial) r.dead = true;
}

void World::StopRoutines(Id owner) {
    for (auto& r : routines_)
        if (r.owner == owner) r.dead = true;
}

void World::StopRoutinesInTree(Object& o) {
    for (auto& c : o.components_) StopRoutines(c->id_);
    for (auto* child : o.transform_.children()) StopRoutinesInTree(child->gameObject());
}

std::size_t World::routineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r.dead; }));
}

// Runs twice a frame: after the updates for frame and timed waits, and after drawing for
// end-of-frame waits. The first pass passes over routines whose startFrame is not below the
// current frame.
void World::AdvanceRoutines(bool endOfFrame) {
    const long long frame = static_cast<long long>(time_.frameCount);
    const std::size_t n = routines_.size();  // routines started now wait for later
    for (std::size_t i = 0; i < n; ++i) {
        if (routines_[i].dead) continue;
        if (!ResolveComponent(routines_[i].owner)) {
            routines_[i].dead = true;
            continue;
        }
        auto h = routines_[i].handle;
        auto& p = h.promise();
        if (p.done) {
            routines_[i].dead = true;
            continue;
        }
        bool resume = false;
        if (endOfFrame) {
            resume = p.wait == WaitKind::EndOfFrame;
        } else if (p.startFrame < frame) {
            if (p.wait == WaitKind::NextFrame || p.wait == WaitKind::None) {
                resume = true;
            } else if (p.wait == WaitKind::Seconds) {
                // With 0.05 s remaining and frames of 1/60 s the rest goes 0.033, 0.017, about 0,
                // so the routine resumes on the third pass.
                p.remaining -= time_.deltaTime;
                resume = p.remaining <= kWaitEpsilon;
            }
        }
        if (!resume) continue;
        // Cleared before resuming, so that a wait the routine sets in its next step stands.
        p.wait = WaitKind::None;
        h.resume();
        // Indexed afresh, since the resumed step may have started routines and reallocated the
        // vector.
        if (h.promise().done) routines_[i].dead = true;
    }
}

// ---------------------------------------------------------------- tweens

Tween& World::AddTween(std::unique_ptr<Tween> t) {
    // The tween has its own heap block, so the reference outlives growth of the vector, but not
    // the tween's removal once it is over.
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

bool World::IsTweening(Id target) const {
    for (auto& t : tweens_)
        if (t->target_ == target && t->alive()) return true;
    return false;
}

// Marks without erasing, so a tween's callback may call it while AdvanceTweens is walking the
// vector.
void World::KillTweens(Id target) {
    for (auto& t : tweens_)
        if (t->target_ == target) t->killed_ = true;
}

std::size_t World::tweenCount() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->alive(); }));
}

void World::AdvanceTweens(double dt) {
    // A callback may add tweens: they advance in this same pass.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        // The raw pointer stays valid if a callback adds tweens, as only the owning pointers move.
        Tween* t = tweens_[i].get();
        if (!t->alive()) continue;
        if (!IsAlive(t->target_)) {
            t->killed_ = true;
            continue;
        }
        t->Advance(dt);
    }
    std::erase_if(tweens_, [](auto& t) { return !t->alive(); });
}

void World::AdvanceAnimations(double dt) {
    std::vector<Id>& players = animationSnapshot_;
    players.clear();
    // The tracked list holds destroyed components until Flush, hence the test.
    for (auto* c : ComponentsOf<Animation>())
        if (!c->dead_) players.push_back(c->id_);
    for (Id id : players)
        if (auto* a = static_cast<Animation*>(ResolveComponent(id)); a && a->isActiveAndEnabled())
            a->Advance(dt);
}

// ---------------------------------------------------------------- end of frame

void World::Flush() {
    // Remembered here because the loop below leaves anyDead_ false.
    const bool died = anyDead_;
    // OnDestroy may destroy more; go on until nothing new has died.
    while (anyDead_) {
        // Lowered before the scan, so a death caused by an OnDestroy raises it again and brings
        // another pass.
        anyDead_ = false;
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i];
            // A component that never awoke gets no OnDestroy.
            if (!c->dead_ || !c->awoken_) continue;
            c->awoken_ = false;  // so OnDestroy runs once
            c->OnDestroy();
        }
    }
    // Coroutine frames go first: their locals may still name the components.
    std::erase_if(routines_, [](RoutineEntry& r) {
        if (!r.dead) return false;
        if (r.handle) r.handle.destroy();
        return true;
    });
    std::erase_if(tweens_, [this](auto& t) { return !t->alive() || !IsAlive(t->target_); });
    if (!died) return;  // only deaths leave components and objects to free
    // The lists of plain pointers are pruned first, while the components they test still exist;
    // the owners free them after that.
    std::erase_if(components_, [](Component* c) { return c->dead_; });
    std::erase_if(updaters_, [](Component* c) { return c->dead_; });
    for (auto& t : tracked_) std::erase_if(t->list, [](Component* c) { return c->dead_; });
    // Dead objects are passed over: their components go with them in the next step.
    for (auto& o : objects_)
        if (!o->dead_) std::erase_if(o->components_, [](auto& c) { return c->dead_; });
    std::erase_if(objects_, [](auto& o) { return o->dead_; });
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(int index) {
    if (index < 0 || index >= static_cast<int>(buildScenes_.size())) {
        Log::Warn("SCENE", "no scene with build index " + std::to_string(index));
        return;
    }
    // Only records the request, so a later call in the same frame replaces it.
    loadPending_ = true;
    pendingScene_ = index;
    pendingSceneName_ = buildScenes_[static_cast<std::size_t>(index)];
}

void World::LoadScene(std::string_view name) {
    auto it = std::find(buildScenes_.begin(), buildScenes_.end(), name);
    loadPending_ = true;
    // A name outside the build list gets -1 and is still passed on; the check and the loader
    // decide by name.
    pendingScene_ = it == buildScenes_.end() ? -1 : static_cast<int>(it - buildScenes_.begin());
    pendingSceneName_ = std::string(name);
}

bool World::LoadSceneNow(int index) {
    if (index < 0 || index >= static_cast<int>(buildScenes_.size())) {
        Log::Warn("SCENE", "no scene with build index " + std::to_string(index));
        return false;
    }
    return ApplySceneLoad(index, buildScenes_[static_cast<std::size_t>(index)]);
}

bool World::LoadSceneNow(std::string_view name) {
    auto it = std::find(buildScenes_.begin(), buildScenes_.end(), name);
    int index = it == buildScenes_.end() ? -1 : static_cast<int>(it - buildScenes_.begin());
    return ApplySceneLoad(index, std::string(name));
}

bool World::ApplySceneLoad(int index, const std::string& name) {
    // Asked before anything is torn down, so a refusal leaves the present scene and its objects
    // untouched.
    if (check_ && !check_(index, name)) {
        Log::Warn("SCENE",
                  "scene '" + name + "' cannot be loaded; " +
                      (activeSceneName_.empty() ? std::string("no scene is loaded")
                                                : "staying in '" + activeSceneName_ + "'"));
        return false;
    }
    for (auto& s : systems_) s->OnSceneUnload();
    for (auto& o : objects_)
        if (!o->dead_ && !o->transform_.parent() && !o->dontDestroyOnLoad_) Destroy(*o);
    // Frees the old objects and runs their OnDestroy before the loader builds the new scene.
    Flush();
    // Set before the loader runs, so components woken during the load already see the new scene as
    // active.
    activeScene_ = index;
    activeSceneName_ = name;
    bool ok = loader_ ? loader_(*this, index, name) : false;
    if (!loader_) Log::Warn("SCENE", "no scene loader installed");
    for (auto& s : systems_) s->OnSceneLoaded();
    return ok;
}

}  // namespace eng
