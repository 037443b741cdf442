/*
 * Advances tweens with the fixed step kDt and checks the values they write and the frames in which
 * their callbacks run. A tweens call adds a tween for an object to that object's world, options
 * such as a delay or a callback are chained onto its result, and World::Frame moves it on. The
 * last test evaluates the easing curves directly, without a world.
 */
#include <gtest/gtest.h>

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "probe.h"

using namespace eng;
using namespace coretest;

namespace {

class Tweens : public ::testing::Test {
  protected:
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(kDt);
    }
    World world;
    // Must stay below world: members are initialised in declaration order, and this one is created
    // from it.
    Object& o = world.CreateObject("o");
};

TEST_F(Tweens, LinearMoveIsHalfWayAtHalfTime) {
    o.transform().SetPosition({0, 0, -10});
    tweens::Move(o, {6, 2, -10}, 1.0);
    // Thirty frames are half of the 1 s: x has gone 3 of 6 and y 1 of 2.
    Run(30);
    Vec3 p = o.transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-4);
    EXPECT_NEAR(p.y, 1.0f, 1e-4);
    EXPECT_NEAR(p.z, -10.0f, 1e-4);
    Run(30);
    EXPECT_NEAR(o.transform().position().x, 6.0f, 1e-5);
    EXPECT_FALSE(tweens::IsTweening(o));
}

TEST_F(Tweens, CompletionRunsOnceAtTheEnd) {
    int completed = 0;
    unsigned long long at = 0;
    tweens::Scale(o, {2, 2, 1}, 0.1).OnComplete([&] {
        ++completed;
        at = world.time().frameCount;
    });
    Run(20);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(at, 5u);  // six frames of 1/60 s, the first in the frame it was made
    EXPECT_EQ(o.transform().localScale(), (Vec3{2, 2, 1}));
}

TEST_F(Tweens, EndlessLoopKeepsTweening) {
    int completed = 0;
    tweens::Scale(o, o.transform().localScale(), 0.8).SetLoops(-1).OnComplete([&] { ++completed; });
    // 600 frames are 10 s, more than twelve rounds of 0.8 s.
    Run(600);
    EXPECT_TRUE(tweens::IsTweening(o));
    EXPECT_EQ(completed, 0);
    Destroy(&o);
    // Asked before another frame runs, so the tween must already have ended with the Destroy call.
    EXPECT_FALSE(world.IsTweening(o.id()));
}

TEST_F(Tweens, StartCallbackRunsAtFirstAdvanceAndTakesTheValueThen) {
    int started = 0;
    o.transform().SetLocalPosition({1, 0, 0});
    tweens::MoveLocal(o, {3, 0, 0}, 0.5).SetDelay(0.5).OnStart([&] { ++started; });
    o.transform().SetLocalPosition({2, 0, 0});  // moved before the tween starts
    // The 0.5 s delay is 30 frames; after 29 the callback is still due, and the next frame runs
    // it.
    Run(29);
    EXPECT_EQ(started, 0);
    Run(1);
    EXPECT_EQ(started, 1);
    Run(30);
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(o.transform().localPosition().x, 3.0f, 1e-5);
}

TEST_F(Tweens, SeveralTweensOnOneValueRunSideBySide) {
    // A slide-back releases a new return tween every frame; none replaces another.
    o.transform().SetPosition({0, 0, 0});
    int done = 0;
    tweens::Move(o, {1, 0, 0}, 0.1).OnComplete([&] { ++done; });
    Run(1);
    tweens::Move(o, {1, 0, 0}, 0.1).OnComplete([&] { ++done; });
    Run(10);
    EXPECT_EQ(done, 2);
    EXPECT_NEAR(o.transform().position().x, 1.0f, 1e-5);
}

TEST_F(Tweens, DieWithTheirTargetWithoutCallbacks) {
    int completed = 0;
    tweens::RotateZ(o, 180, 0.3).OnComplete([&] { ++completed; });
    Run(5);
    Destroy(&o);
    Run(30);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(world.tweenCount(), 0u);
}

TEST(Easing, CurvesMeetTheirEnds) {
    for (Ease e : {Ease::Linear, Ease::InOutSine, Ease::InOutBack, Ease::OutQuad, Ease::OutBack}) {
        EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-5) << static_cast<int>(e);
        EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-5) << static_cast<int>(e);
    }
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-5);
    // InOutBack first swings below its starting value, so callers must accept results outside 0 to
    // 1.
    EXPECT_LT(Evaluate(Ease::InOutBack, 0.1f), 0.0f);  // backs off first
}

}  // namespace
