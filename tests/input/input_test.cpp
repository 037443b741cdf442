/*
 * Checks how raw pointer and back-key events become the per-frame state that game code reads.
 * Events are fed through the setters, BeginFrame latches them, and the getters then answer the
 * same way until the next BeginFrame. Most pointer cases are tables of steps, one step per frame,
 * compared through a small snapshot of the three button states. The last test runs the same path
 * inside a world, where the input system does the feeding and latching. Input is static, so the
 * fixture resets it around each test.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace {

using eng::Input;

struct Pointer {
    bool down, held, up;
    bool operator==(const Pointer&) const = default;
};
// GoogleTest finds this by argument lookup and uses it to print a failed comparison; without it
// the message would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Pointer& p) {
    return os << "{down " << p.down << ", held " << p.held << ", up " << p.up << "}";
}
Pointer Now() {
    return {Input::GetMouseButtonDown(), Input::GetMouseButton(), Input::GetMouseButtonUp()};
}

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

// Each step feeds some events, starts a frame and checks what game code sees.
struct Step {
    // May be empty, for a frame in which nothing happens, or hold several calls for changes that
    // fall between two frames.
    std::vector<bool> feed;  // SetPointerDown calls, in order
    Pointer expect;
};
struct Sequence {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    std::string name;
    std::vector<Step> steps;
};

class PointerSequence : public InputTest, public ::testing::WithParamInterface<Sequence> {};

// State carries over from step to step, so each expectation depends on those before it. In
// ReleaseAndPressInOneFrame the first step leaves the pointer held; feeding false, then true gives
// an up edge and a down edge, and it ends held: {true, true, true}.
TEST_P(PointerSequence, LatchesEdgesPerFrame) {
    int frame = 0;
    for (const Step& s : GetParam().steps) {
        for (bool d : s.feed) Input::SetPointerDown(d);
        Input::BeginFrame();
        EXPECT_EQ(Now(), s.expect) << "frame " << frame;
        ++frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Input, PointerSequence,
    ::testing::Values(Sequence{"PressHoldRelease",
                               {{{true}, {true, true, false}},
                                {{}, {false, true, false}},
                                {{}, {false, true, false}},
                                {{false}, {false, false, true}},
                                {{}, {false, false, false}}}},
                      Sequence{"PressAndReleaseInOneFrame",
                               {{{true, false}, {true, false, true}}, {{}, {false, false, false}}}},
                      // Held, then released and pressed again between two frames: both
                      // edges count and the button is still held.
                      Sequence{"ReleaseAndPressInOneFrame",
                               {{{true}, {true, true, false}},
                                {{false, true}, {true, true, true}},
                                {{}, {false, true, false}}}},
                      // A second press without a release (two sources reporting) is no
                      // new edge.
                      Sequence{"RepeatedPressIsOneEdge",
                               {{{true}, {true, true, false}},
                                {{true}, {false, true, false}},
                                {{false, false}, {false, false, true}}}},
                      Sequence{"ReleaseWithoutPressIsIgnored", {{{false}, {false, false, false}}}}),
    [](const auto& p) { return p.param.name; });

// The pointer is down here, yet buttons 1 and 2 still read as not pressed.
TEST_F(InputTest, OnlyThePrimaryButtonExists) {
    Input::SetPointerDown(true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(2));
}

// The getters read the latched state, not what was fed, so input arriving in the middle of a frame
// cannot change what different objects see in it.
TEST_F(InputTest, FedStateShowsOnlyAfterBeginFrame) {
    Input::SetPointerPosition({10, 20});
    Input::SetPointerDown(true);
    Input::PressBack();
    EXPECT_EQ(Now(), (Pointer{false, false, false}));
    EXPECT_FALSE(Input::GetBackKeyDown());
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(0, 0));
    Input::BeginFrame();
    EXPECT_EQ(Now(), (Pointer{true, true, false}));
    EXPECT_TRUE(Input::GetBackKeyDown());
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(10, 20));
}

// Nothing releases the back key: BeginFrame uses up the pending press. Presses are not queued
// either, so two before one frame give one true, not two in a row.
TEST_F(InputTest, BackKeyCountsOncePerPress) {
    Input::PressBack();
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetBackKeyDown());
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetBackKeyDown()) << "the press must not repeat in the next frame";

    // Two presses between frames still make one back-key frame.
    Input::PressBack();
    Input::PressBack();
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetBackKeyDown());
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetBackKeyDown());
}

TEST_F(InputTest, PositionIsKeptBetweenFrames) {
    Input::SetPointerPosition({640, 360});
    Input::BeginFrame();
    Input::BeginFrame();
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(640, 360));
    // The last position fed before a frame wins.
    Input::SetPointerPosition({1, 2});
    Input::SetPointerPosition({3, 4});
    Input::BeginFrame();
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(3, 4));
}

// At the reset the pointer is held and latched, while the back press and the position are still
// pending. The BeginFrame after it would bring out anything that survived.
TEST_F(InputTest, ResetForgetsHeldAndPending) {
    Input::SetPointerDown(true);
    Input::BeginFrame();
    Input::PressBack();
    Input::SetPointerPosition({5, 5});
    Input::Reset();
    Input::BeginFrame();
    EXPECT_EQ(Now(), (Pointer{false, false, false}));
    EXPECT_FALSE(Input::GetBackKeyDown());
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(0, 0));
    // After a reset a press is a fresh edge again.
    Input::SetPointerDown(true);
    // Had the reset kept the held state, this press would count as a repeat and give no down edge.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown());
}

// Components see the input latched at the start of their frame, fed by the
// system's feed hook.
class PointerProbe : public eng::Component {
  public:
    const char* TypeName() const override { return "PointerProbe"; }
    // Records what a component sees in each frame, for comparison once the run is over.
    void Update() override { seen.push_back(Now()); }
    std::vector<Pointer> seen;
};

// The hook feeds one entry of the script per frame, and the probe must see it in that same frame.
// If latching came after the updates, the first record would be all false instead of {true, true,
// false}.
TEST_F(InputTest, SystemFeedsAndLatchesBeforeUpdates) {
    eng::World world;
    std::vector<std::vector<bool>> script = {{true}, {}, {false}};
    std::size_t frame = 0;
    world.AddSystem<eng::InputSystem>([&] {
        // Frames beyond the end of the script feed nothing.
        if (frame < script.size())
            for (bool d : script[frame]) Input::SetPointerDown(d);
        ++frame;
    });
    auto* probe = world.CreateObject("Probe").AddComponent<PointerProbe>();
    for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60.0);
    std::vector<Pointer> expect = {{true, true, false}, {false, true, false}, {false, false, true}};
    EXPECT_EQ(probe->seen, expect);
}

}  // namespace
