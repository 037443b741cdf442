/*
 * Steps a World by hand and checks when component hooks run, when destroyed objects vanish and
 * what outlives a scene load. Probe components write their hooks to a shared journal, which the
 * tests count or compare in order. Waking and the emptying of handles happen inside the call that
 * causes them, while Start, Update, the freeing of objects and requested scene loads wait for
 * world.Frame. Later tests use several worlds to show that systems, components and handles do not
 * leak from one to another.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "probe.h"

using namespace eng;
using namespace coretest;

namespace {

// Switches its target on while the frame is running its Start calls, so the target becomes due to
// start partway through that phase.
struct Enabler : Component {
    PLONK_COMPONENT(Enabler)
    Handle<Object> target;
    void Start() override { target->SetActive(true); }
};

struct Killer : Component {
    PLONK_COMPONENT(Killer)
    Handle<Object> victim;
    bool sawEmpty = false;
    // Acts once, because the handle reads as null after the first destroy. Reading the id through
    // v after Destroy works because the object is not freed until the end of the frame.
    void Update() override {
        if (Object* v = victim.get()) {
            Destroy(v);
            sawEmpty = !victim && !IsAlive(v->id());
        }
    }
};

struct Manager : Component {
    PLONK_COMPONENT(Manager)
    static Slot<Manager> instance;
    // The first Manager to wake takes the slot, and later ones leave it alone while that holder
    // lives.
    void Awake() override { instance.FillIfEmpty(this); }
};
Slot<Manager> Manager::instance;

class Lifecycle : public ::testing::Test {
  protected:
    // The journal outlives each test, so entries from an earlier one would spoil the counts.
    void SetUp() override { Journal().clear(); }
    // On an active, finished object Awake has already been written under the default label when
    // the new one is set. Tests that look for a named Awake create the object under construction
    // or inactive.
    Probe* AddProbe(Object& o, const std::string& label) {
        auto* p = o.AddComponent<Probe>();
        p->label = label;
        return p;
    }
    World world;
};

TEST_F(Lifecycle, AwakeAtCreationStartBeforeFirstUpdate) {
    Object& o = world.CreateObject("a");
    AddProbe(o, "a");
    // Awake ran inside AddComponent under the default label, before the label was set.
    ASSERT_EQ(Journal().size(), 1u);
    world.Frame(kDt);
    world.Frame(kDt);
    EXPECT_EQ(Count("a.Start"), 1);
    EXPECT_EQ(Count("a.Update"), 2);
    auto start = std::find(Journal().begin(), Journal().end(), "a.Start");
    auto update = std::find(Journal().begin(), Journal().end(), "a.Update");
    EXPECT_LT(start, update);
}

TEST_F(Lifecycle, InactiveObjectWakesWhenFirstSwitchedOn) {
    Object& parent = world.CreateObject("parent", nullptr, true);
    parent.SetActive(false);
    Object& child = world.CreateObject("child", &parent.transform(), true);
    AddProbe(parent, "parent");
    AddProbe(child, "child");
    // Finishing the parent covers the child too, which is never finished by itself yet wakes
    // below. Neither wakes here, because the parent is off.
    world.FinishConstruction(parent);
    world.Frame(kDt);
    EXPECT_TRUE(Journal().empty());

    parent.SetActive(true);
    // Both wake inside SetActive, before another frame runs, and the parent goes first.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"parent.Awake", "child.Awake"}));
    world.Frame(kDt);
    EXPECT_EQ(Count("parent.Start"), 1);
    EXPECT_EQ(Count("child.Start"), 1);

    // Switching off and on again does not wake or start anything twice.
    parent.SetActive(false);
    parent.SetActive(true);
    world.Frame(kDt);
    EXPECT_EQ(Count("parent.Awake"), 1);
    EXPECT_EQ(Count("parent.Start"), 1);
}

TEST_F(Lifecycle, DisabledComponentStartsWhenFirstEnabled) {
    Object& o = world.CreateObject("o", nullptr, true);
    Probe* p = AddProbe(o, "p");
    p->SetEnabled(false);
    world.FinishConstruction(o);
    EXPECT_EQ(Count("p.Awake"), 1);  // Awake does not wait for the enabled switch
    for (int i = 0; i < 3; ++i) world.Frame(kDt);
    EXPECT_EQ(Count("p.Start"), 0);
    EXPECT_EQ(Count("p.Update"), 0);
    // The missed Start is held over rather than lost: it runs in the next frame, followed by that
    // frame's Update.
    p->SetEnabled(true);
    world.Frame(kDt);
    EXPECT_EQ(Count("p.Start"), 1);
    EXPECT_EQ(Count("p.Update"), 1);
    p->SetEnabled(false);
    world.Frame(kDt);
    EXPECT_EQ(Count("p.Update"), 1);
}

TEST_F(Lifecycle, ComponentEnabledDuringStartsStartsInTheSameFrame) {
    // The level builder switches the play controller on from its own Start.
    Object& later = world.CreateObject("later");
    later.SetActive(false);
    AddProbe(later, "later");
    Object& o = world.CreateObject("o");
    o.AddComponent<Enabler>()->target = later;
    // One frame has to do it all: Enabler's Start switches the other object on, and that object
    // still gets its own Start and Update before the frame ends.
    world.Frame(kDt);
    EXPECT_EQ(Count("later.Start"), 1);
    EXPECT_EQ(Count("later.Update"), 1);
}

TEST_F(Lifecycle, DestroyEmptiesHandlesAtOnceAndFreesAtEndOfFrame) {
    Object& parent = world.CreateObject("parent");
    Object& child = world.CreateObject("child", &parent.transform());
    Probe* p = AddProbe(child, "child");
    // Only the parent will be destroyed, so the handles to the child and its probe show that
    // destruction reaches down the tree.
    Handle<Object> hp(parent), hc(child);
    Handle<Probe> hprobe(p);
    world.Frame(kDt);

    Object& k = world.CreateObject("killer");
    auto* killer = k.AddComponent<Killer>();
    killer->victim = hp;
    // Drops the Update the child has already had, so the final count of 1 covers only the frame in
    // which its parent dies.
    Journal().clear();
    world.Frame(kDt);  // starts the killer
    world.Frame(kDt);  // the killer destroys the parent during Update
    EXPECT_TRUE(killer->sawEmpty);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hprobe);
    EXPECT_EQ(Count("child.OnDestroy"), 1);
    EXPECT_EQ(world.AllObjects().size(), 1u);
    // The child got its Update before the parent died this frame, never after.
    world.Frame(kDt);
    EXPECT_EQ(Count("child.Update"), 1);
}

TEST_F(Lifecycle, DestroyedChildLeavesItsParentAtOnce) {
    Object& parent = world.CreateObject("parent");
    Object& a = world.CreateObject("a", &parent.transform());
    world.CreateObject("b", &parent.transform());
    // No frame follows, so the child count must fall from 2 to 1 within Destroy itself.
    Destroy(&a);
    EXPECT_EQ(parent.transform().childCount(), 1);
    EXPECT_EQ(parent.Find("a"), nullptr);
    EXPECT_NE(parent.Find("b"), nullptr);
}

TEST_F(Lifecycle, FindWithTagSeesActiveObjectsInCreationOrder) {
    Object& a = world.CreateObject("a");
    Object& b = world.CreateObject("b");
    Object& c = world.CreateObject("c");
    // Tagging in the order c, a, b lets the test tell creation order from tagging order. The
    // result should be a then c, with b left out because it is off.
    for (Object* o : {&c, &a, &b}) o->SetTag("Bird");
    b.SetActive(false);
    auto found = world.FindGameObjectsWithTag("Bird");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &a);
    EXPECT_EQ(found[1], &c);
    EXPECT_EQ(world.FindWithTag("Bird"), &a);
    EXPECT_EQ(world.FindWithTag("Pig"), nullptr);
}

TEST_F(Lifecycle, SceneLoadDestroysWhatDoesNotSurvive) {
    int loads = 0;
    world.SetBuildScenes({"Menu", "Level", "Score"});
    // Stands in for a real scene loader: it counts its calls and leaves one object whose name
    // shows the index and name it was given, such as "scene2Score".
    world.SetSceneLoader([&](World& w, int index, const std::string& name) {
        ++loads;
        w.CreateObject("scene" + std::to_string(index) + name);
        return true;
    });
    ASSERT_TRUE(world.LoadSceneNow(0));
    Object& keep = world.CreateObject("keep");
    Object& keepChild = world.CreateObject("keepChild", &keep.transform());
    world.DontDestroyOnLoad(keepChild);  // marks its root
    Handle<Object> hk(keep), hkc(keepChild);
    Handle<Object> menu(world.Roots()[0]);

    // This only requests the load, unlike LoadSceneNow above, which has switched scenes by the
    // time it returns.
    world.LoadScene("Score");
    EXPECT_EQ(world.activeSceneIndex(), 0);  // not before the end of the frame
    EXPECT_TRUE(menu);
    world.Frame(kDt);
    EXPECT_EQ(world.activeSceneIndex(), 2);
    EXPECT_EQ(world.activeSceneName(), "Score");
    EXPECT_FALSE(menu);
    EXPECT_TRUE(hk);
    EXPECT_TRUE(hkc);
    EXPECT_EQ(loads, 2);
    // Survivors stay ahead of what the new scene creates, so the loaded object is the last root.
    EXPECT_NE(world.Roots().back()->name().find("scene2Score"), std::string::npos);
}

TEST_F(Lifecycle, SlotWhoseHolderDiedCountsAsEmpty) {
    Object& first = world.CreateObject("first");
    auto* m1 = first.AddComponent<Manager>();
    Object& second = world.CreateObject("second");
    second.AddComponent<Manager>();
    EXPECT_EQ(Manager::instance.get(), m1);  // the second leaves a filled slot alone
    // The slot reads as empty without waiting for a frame, and the second Manager does not move
    // in, since it tried only when it woke. The next one to wake takes the place.
    Destroy(&first);
    EXPECT_FALSE(Manager::instance);
    Object& third = world.CreateObject("third");
    auto* m3 = third.AddComponent<Manager>();
    EXPECT_EQ(Manager::instance.get(), m3);
}

struct Stepper : System {};
// Derives from Stepper so that a look-up by the base type can be answered by a derived system.
struct FastStepper : Stepper {};

// Each world answers for its own systems and components: the first system
// of a type in the order added (also one added after a look-up found none),
// and the components of a type that are its own.
TEST(WorldLookUps, SystemsAndComponentsOfEachWorldAreItsOwn) {
    World a;
    EXPECT_EQ(a.FindSystem<Stepper>(), nullptr);
    FastStepper& fast = a.AddSystem<FastStepper>();
    EXPECT_EQ(a.FindSystem<Stepper>(), &fast);
    // This one matches the requested type exactly, yet the earlier FastStepper is still the
    // answer: order decides, not closeness of type.
    a.AddSystem<Stepper>();
    EXPECT_EQ(a.FindSystem<Stepper>(), &fast);
    EXPECT_EQ(a.FindSystem<FastStepper>(), &fast);
    Probe* inA = a.CreateObject("in a").AddComponent<Probe>();
    ASSERT_EQ(a.ComponentsOf<Probe>().size(), 1u);

    World b;
    Stepper& plain = b.AddSystem<Stepper>();
    EXPECT_EQ(b.FindSystem<Stepper>(), &plain);
    EXPECT_EQ(b.FindSystem<FastStepper>(), nullptr);
    // Asked again after the other world has answered for the same type. A result remembered per
    // type alone would give that world's system here.
    EXPECT_EQ(a.FindSystem<Stepper>(), &fast);
    EXPECT_TRUE(b.ComponentsOf<Probe>().empty());
    Probe* inB = b.CreateObject("in b").AddComponent<Probe>();
    ASSERT_EQ(b.ComponentsOf<Probe>().size(), 1u);
    EXPECT_EQ(b.ComponentsOf<Probe>()[0], inB);
    ASSERT_EQ(a.ComponentsOf<Probe>().size(), 1u);
    EXPECT_EQ(a.ComponentsOf<Probe>()[0], inA);
}

TEST(Handles, NeverResolveInALaterWorld) {
    // Declared outside the block so that it outlives the world its object came from.
    Handle<Object> stale;
    {
        World w1;
        stale = &w1.CreateObject("x");
        EXPECT_TRUE(stale);
    }
    World w2;
    w2.CreateObject("y");  // likely the same slot index
    EXPECT_FALSE(stale);
}

}  // namespace

TEST_F(Lifecycle, SuspendedFramesRunNoGameAndGameTimeStandsStill) {
    Object& o = world.CreateObject("a");
    AddProbe(o, "a");
    // Uses up the probe's Start and first Update, so later counts show only what suspension lets
    // through.
    world.Frame(kDt);
    int ticks = 0;
    // With no delay it is due at once, so a timer running under suspension would tick in the first
    // such frame.
    o.GetComponent<Probe>()->InvokeRepeating([&ticks] { ++ticks; }, 0, kDt);
    world.SetSuspended(true);
    const double before = world.time().time;
    for (int i = 0; i < 30; ++i) world.Frame(kDt);
    EXPECT_EQ(Count("a.Update"), 1);
    EXPECT_EQ(ticks, 0);
    EXPECT_DOUBLE_EQ(world.time().time, before);
    EXPECT_EQ(world.time().frameCount, 31u) << "frames still count";
    world.SetSuspended(false);
    // One frame brings one Update and one tick: the 30 suspended frames are not made up.
    world.Frame(kDt);
    EXPECT_EQ(Count("a.Update"), 2);
    EXPECT_EQ(ticks, 1);
}
