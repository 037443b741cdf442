/*
 * Checks curve values directly, then plays a clip on an object. In the second case each
 * world.Frame advances the Animation component, which samples its clip's curves and writes the
 * results to the transform.
 */
#include <gtest/gtest.h>

#include "engine/core/animation.h"
#include "engine/core/world.h"
#include "probe.h"

using namespace eng;
using namespace coretest;

namespace {

TEST(AnimationCurve, FlatKeysHoldAtKeysAndEaseBetween) {
    // The keys are 0.5 apart, so t = 0.125 gives s = 0.25 and an ease of 0.1875 - 0.03125 =
    // 0.15625, hence 14.6875. Times before the first key or after the last hold that key's value.
    AnimationCurve c({{0, 10}, {0.5f, 40}, {1.0f, 10}});
    struct Case {
        float t, v;
    };
    // Zero slopes: value = v0 + (v1 - v0) * (3s^2 - 2s^3).
    for (Case k : {Case{0, 10}, Case{0.5f, 40}, Case{1, 10}, Case{0.25f, 25},
                   Case{0.125f, 10 + 30 * 0.15625f}, Case{-1, 10}, Case{2, 10}}) {
        EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-4) << "t=" << k.t;
    }
    // The slope is zero at a key: a small step away changes the value far less than linearly.
    EXPECT_LT(std::abs(c.Evaluate(0.51f) - 40.0f), 0.1f);
}

TEST(AnimationCurve, KeysAddedOutOfOrderAreSorted) {
    AnimationCurve c;
    c.AddKey(1.0f, 5);
    c.AddKey(0.0f, 1);
    EXPECT_NEAR(c.Evaluate(0.0f), 1, 1e-6);
    EXPECT_NEAR(c.Evaluate(0.5f), 3, 1e-5);
}

TEST(Animation, LoopingSwingOnLocalPosition) {
    World world;
    Object& o = world.CreateObject("brick");
    o.transform().SetLocalPosition({100, 7, 0});
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "swing";
    // The keys at 0 s and 2 s agree, so the loop wraps without a jump.
    clip->SetCurve(AnimProperty::LocalPositionX,
                   AnimationCurve({{0, 100}, {0.5f, 130}, {1, 100}, {1.5f, 70}, {2, 100}}));
    clip->SetCurve(AnimProperty::LocalPositionY,
                   AnimationCurve({{0, 7}, {0.5f, 7}, {1, 7}, {1.5f, 7}, {2, 7}}));
    auto* anim = o.AddComponent<Animation>();
    anim->AddClip(clip, clip->name);
    ASSERT_TRUE(anim->Play("swing"));
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    };
    // 30 frames reach the key at 0.5 s, and 60 more the one at 1.5 s.
    run(30);
    EXPECT_NEAR(o.transform().localPosition().x, 130, 1e-3);
    run(60);
    EXPECT_NEAR(o.transform().localPosition().x, 70, 1e-3);
    run(150);  // 4 s: two whole loops
    EXPECT_NEAR(o.transform().localPosition().x, 100, 1e-3);
    EXPECT_NEAR(o.transform().localPosition().y, 7, 1e-6);
    EXPECT_FALSE(anim->Play("missing"));
}

}  // namespace
