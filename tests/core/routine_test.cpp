/*
 * Drives coroutines and one repeating callback through World::Frame with the fixed step kDt and
 * checks on which frame numbers they run. Sequencer's routines append a label and the current
 * frame count to marks; a test starts one, runs some frames and reads marks back. StartCoroutine
 * runs the body up to its first co_await at once, so "begin" is marked before another frame runs.
 * Later tests cover what ends a routine: destroying or deactivating its object does, disabling its
 * component does not.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "probe.h"

using namespace eng;
using namespace coretest;

namespace {

// Records the frame number at which each step of a sequence runs.
class Sequencer : public Component {
    PLONK_COMPONENT(Sequencer)
  public:
    std::vector<std::pair<std::string, unsigned long long>> marks;
    void Mark(const std::string& what) {
        marks.emplace_back(what, CurrentWorld().time().frameCount);
    }

    // The list is taken by value because the coroutine keeps its parameters across suspensions; a
    // reference to a caller's temporary list would dangle after the first co_await. A run to the
    // end leaves one mark more than there are waits.
    Routine Waits(std::vector<double> waits) {
        Mark("begin");
        for (double w : waits) {
            co_await Wait(w);
            Mark("after " + std::to_string(w));
        }
    }
    Routine Frames() {
        co_await NextFrame();
        Mark("next");
        co_await EndOfFrame();
        Mark("eof");
    }
};

struct SelfDestruct : Component {
    PLONK_COMPONENT(SelfDestruct)
  public:
    int after = 0;
    Routine Go() {
        co_await Wait(0.1);
        Destroy(&gameObject());
        ++after;  // still inside the frame: memory is freed only at its end
        // The object is gone by the time this wait would elapse, so the routine is dropped while
        // suspended here. Resuming it would make the increment below write to freed memory.
        co_await Wait(0.1);
        ++after;
    }
};

class Routines : public ::testing::Test {
  protected:
    Sequencer& Make() {
        Object& o = world.CreateObject("seq");
        return *o.AddComponent<Sequencer>();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(kDt);
    }
    World world;
};

TEST_F(Routines, WaitsLandOnTheRightFrames) {
    struct Case {
        double wait;
        unsigned long long frame;  // started before frame 0 runs
    };
    // A wait counts from the frame after it began: 0 s is the next frame,
    // 0.8 s is 48 frames of 1/60 s, 4 s is 240.
    for (Case c : {Case{0.0, 0}, Case{1.0 / 60.0, 0}, Case{0.8, 47}, Case{4.0, 239}}) {
        World w;
        Object& o = w.CreateObject("seq");
        auto* s = o.AddComponent<Sequencer>();
        s->StartCoroutine(s->Waits({c.wait}));
        // 300 frames outlast the longest case, whose 4 s need 240.
        for (int i = 0; i < 300; ++i) w.Frame(kDt);
        ASSERT_EQ(s->marks.size(), 2u) << c.wait;
        EXPECT_EQ(s->marks[1].second, c.frame) << "wait " << c.wait;
    }
}

TEST_F(Routines, ZeroWaitInsideAFrameResumesOnTheNextFrame) {
    auto& s = Make();
    Run(3);  // frames 0..2
    s.StartCoroutine(s.Waits({0.0, 0.0}));
    EXPECT_EQ(s.marks.size(), 1u);  // the first step runs inside StartCoroutine
    Run(1);
    ASSERT_EQ(s.marks.size(), 2u);
    EXPECT_EQ(s.marks[1].second, 3u);
    // Two zero waits do not collapse into one frame: each costs a frame of its own, giving 3 and
    // then 4.
    Run(1);
    ASSERT_EQ(s.marks.size(), 3u);
    EXPECT_EQ(s.marks[2].second, 4u);
}

TEST_F(Routines, ChainedWaitsAddUp) {
    // Win-screen stars: 1 s, then 0.3 s, then 0.3 s.
    auto& s = Make();
    s.StartCoroutine(s.Waits({1.0, 0.3, 0.3}));
    Run(200);
    ASSERT_EQ(s.marks.size(), 4u);
    EXPECT_EQ(s.marks[1].second, 59u);
    // The next wait counts from the frame that resumed the routine: 0.3 s is 18 frames, so the
    // marks fall on 77 and then 95.
    EXPECT_EQ(s.marks[2].second, 59u + 18u);
    EXPECT_EQ(s.marks[3].second, 59u + 36u);
}

TEST_F(Routines, NextFrameAndEndOfFrame) {
    auto& s = Make();
    Run(2);
    s.StartCoroutine(s.Frames());
    Run(1);
    ASSERT_EQ(s.marks.size(), 2u);
    EXPECT_EQ(s.marks[0], (std::pair<std::string, unsigned long long>{"next", 2}));
    EXPECT_EQ(s.marks[1], (std::pair<std::string, unsigned long long>{"eof", 2}));
}

TEST_F(Routines, StopWithTheirOwnerAndWithDeactivation) {
    auto& a = Make();
    auto& b = Make();
    a.StartCoroutine(a.Waits({0.1, 0.1}));
    b.StartCoroutine(b.Waits({0.1, 0.1}));
    // Taken before Destroy, since the reference a may not be used once the frames below have freed
    // the object.
    Handle<Object> ha(a.gameObject());
    Destroy(&a.gameObject());
    b.gameObject().SetActive(false);
    Run(30);
    EXPECT_FALSE(ha);
    EXPECT_EQ(b.marks.size(), 1u);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, AnInactiveObjectsRoutineDoesNotStartAndSaysWhy) {
    auto& a = Make();
    a.gameObject().SetActive(false);
    Log::Clear();
    a.StartCoroutine(a.Waits({0.1}));
    EXPECT_TRUE(a.marks.empty());
    EXPECT_EQ(world.routineCount(), 0u);
    EXPECT_TRUE(Log::Contains("CORE: a routine of 'seq' cannot start: its object is inactive"))
        << ::testing::PrintToString(Log::Lines());
}

TEST_F(Routines, DisablingTheComponentKeepsItsRoutines) {
    auto& s = Make();
    s.StartCoroutine(s.Waits({0.1}));
    s.SetEnabled(false);
    Run(10);
    EXPECT_EQ(s.marks.size(), 2u);
}

TEST_F(Routines, RoutineMayDestroyItsOwnObject) {
    Object& o = world.CreateObject("o");
    auto* c = o.AddComponent<SelfDestruct>();
    c->StartCoroutine(c->Go());
    // The 0.1 s wait ends in the sixth frame, so the object is destroyed, and its routine dropped,
    // within this run.
    Run(6);
    // The step after Destroy still ran (the frame was not over); the next never does.
    EXPECT_EQ(world.AllObjects().size(), 0u);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, InvokeRepeatingRunsAtDelayThenEveryRate) {
    auto& s = Make();
    std::vector<unsigned long long> at;
    s.InvokeRepeating([&] { at.push_back(world.time().frameCount); }, 1.0, 1.0);
    // Frames 0 to 180 run, so a fourth call, due at frame 239, is not reached.
    Run(181);
    EXPECT_EQ(at, (std::vector<unsigned long long>{59, 119, 179}));
}

}  // namespace
