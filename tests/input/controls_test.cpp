// The gamepad and the keyboard: latching, the back key, the last device, the
// focus steps, script names, and SDL's virtual game controllers read through
// SDL's own event queue (hot-plug, several pads, the first in charge).
#include "engine/input/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/input/input.h"
#include "engine/input/sdl_input.h"

namespace {

using eng::Controls;
using eng::Input;
using eng::InputDevice;
using eng::Vec2;

// Input and Controls keep their state in statics, so each test starts and ends with a reset.
// Otherwise a button held in one test would still be held in the next.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Controls::Reset();
        eng::ResetSdlInput();
    }
    void TearDown() override {
        eng::ResetSdlInput();
        Controls::Reset();
        Input::Reset();
    }
    // Starts a frame without polling SDL: these tests feed the setters directly, and what they fed
    // becomes visible here.
    static void Frame() {
        Input::BeginFrame();
        Controls::BeginFrame();
    }
};

// An edge lasts for one frame, while the held state lasts until the release. The second Frame
// below gets no new events, so ButtonDown drops to false and Button stays true.
TEST_F(ControlsTest, ButtonsAndKeysLatchOncePerPress) {
    Controls::SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Controls::SetButton(SDL_CONTROLLER_BUTTON_A, true);  // no release between: one press
    Controls::SetKey(SDLK_SPACE, true);
    Frame();
    EXPECT_TRUE(Controls::ButtonDown(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(Controls::Button(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(Controls::KeyDown(SDLK_SPACE));
    Frame();
    EXPECT_FALSE(Controls::ButtonDown(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(Controls::Button(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(Controls::Key(SDLK_SPACE));
    // A press and a release between two frames both count.
    Controls::SetButton(SDL_CONTROLLER_BUTTON_A, false);
    Controls::SetKey(SDLK_SPACE, false);
    Controls::SetKey(SDLK_TAB, true);
    Controls::SetKey(SDLK_TAB, false);
    // Tab went down and up since the last frame, so both of its edges show although it is no
    // longer held. A check of the held state alone would miss such a tap.
    Frame();
    EXPECT_TRUE(Controls::ButtonUp(SDL_CONTROLLER_BUTTON_A));
    EXPECT_FALSE(Controls::Button(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(Controls::KeyUp(SDLK_SPACE));
    EXPECT_TRUE(Controls::KeyDown(SDLK_TAB));
    EXPECT_TRUE(Controls::KeyUp(SDLK_TAB));
    EXPECT_FALSE(Controls::Key(SDLK_TAB));
    // Taken away: the edges go, what is held stays.
    Controls::SetKey(SDLK_LEFT, true);
    Frame();
    Controls::Consume();
    EXPECT_FALSE(Controls::KeyDown(SDLK_LEFT));
    EXPECT_TRUE(Controls::Key(SDLK_LEFT));
}

// Neither B nor Escape is released here, so the last check also shows that held back keys do not
// fire again when another button is pressed.
TEST_F(ControlsTest, EastButtonAndEscapeAreTheBackKey) {
    Controls::SetButton(SDL_CONTROLLER_BUTTON_B, true);
    Frame();
    EXPECT_TRUE(Input::GetBackKeyDown());
    Controls::SetButton(SDL_CONTROLLER_BUTTON_B, true);  // still held
    Frame();
    EXPECT_FALSE(Input::GetBackKeyDown());
    Controls::SetKey(SDLK_ESCAPE, true);
    Frame();
    EXPECT_TRUE(Input::GetBackKeyDown());
    Controls::SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_FALSE(Input::GetBackKeyDown());
}

// The cases run in order on one shared state and release nothing. The stick is still leaning at
// -0.6 when the pointer press takes over, so it is a fresh use that counts, not an input that is
// merely held.
TEST_F(ControlsTest, TheLastDeviceFollowsThePlayer) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*use)();
        InputDevice device;
    };
    const Case cases[] = {
        {"a key", [] { Controls::SetKey(SDLK_a, true); }, InputDevice::Keyboard},
        {"a stick under half way", [] { Controls::SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.4f); },
         InputDevice::Keyboard},
        {"a stick past half way", [] { Controls::SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -0.6f); },
         InputDevice::Pad},
        {"a pointer press", [] { Input::SetPointerDown(true); }, InputDevice::Pointer},
        {"a pad button", [] { Controls::SetButton(SDL_CONTROLLER_BUTTON_X, true); },
         InputDevice::Pad},
        {"nothing new", [] {}, InputDevice::Pad},
    };
    // After a reset, before any input, the pointer is the device.
    EXPECT_EQ(Controls::LastDevice(), InputDevice::Pointer);
    for (const Case& c : cases) {
        c.use();
        Frame();
        EXPECT_EQ(Controls::LastDevice(), c.device) << c.what;
    }
}

// A step is an edge, not a state: the frame after it reads (0, 0) while the button, key or lean is
// still held. The d-pad's left is still down when the down arrow is pressed, yet the step is (0,
// 1) and not (-1, 1).
TEST_F(ControlsTest, NavigationStepsComeFromDpadArrowsAndOneStepPerStickLean) {
    Controls::SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Frame();
    EXPECT_EQ(Controls::NavigationStep(), Vec2(-1, 0));
    Frame();
    EXPECT_EQ(Controls::NavigationStep(), Vec2(0, 0)) << "a held button steps once";
    Controls::SetKey(SDLK_DOWN, true);
    Frame();
    EXPECT_EQ(Controls::NavigationStep(), Vec2(0, 1)) << "y down, as on the screen";

    Controls::SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.8f);
    Frame();
    EXPECT_EQ(Controls::NavigationStep(), Vec2(0, -1));
    Frame();
    EXPECT_EQ(Controls::NavigationStep(), Vec2(0, 0)) << "a held lean steps once";
    // Easing off from -0.8 to -0.4 does not arm the stick again, so the push to -0.9 gives no
    // step. Only after the return to 0.1 does the same push count. The gap keeps a stick that
    // wavers around the threshold from stepping repeatedly.
    Controls::SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.4f);
    Frame();
    Controls::SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.9f);
    Frame();
    EXPECT_EQ(Controls::NavigationStep(), Vec2(0, 0)) << "not let back far enough";
    Controls::SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.1f);
    Frame();
    Controls::SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.9f);
    Frame();
    EXPECT_EQ(Controls::NavigationStep(), Vec2(0, -1));

    // The stick's dead zone.
    Controls::SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f);
    Controls::SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.1f);
    Frame();
    EXPECT_EQ(Controls::LeftStick(), Vec2(0, 0));
    Controls::SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 2.0f);  // clamped
    Frame();
    // The same 0.1 on y was swallowed above while x was also 0.1, and comes through unchanged now
    // that x is far out. The dead zone therefore judges the stick as a whole, not each axis alone.
    // The 2.0 fed to x is held to 1.
    EXPECT_EQ(Controls::LeftStick(), Vec2(1, 0.1f));
}

// Each text goes through all three lookups, because one word may name several things: "a" is both
// a pad button and a key, while "left" is the arrow key and no button. Case does not matter, as
// "South", "RIGHTY" and "Esc" show.
TEST_F(ControlsTest, ScriptNames) {
    struct Name {
        std::string text;
        int button, axis;
        SDL_Keycode key;
    };
    // Stands for "no such name". Zero would not do, since SDL numbers its A button and its left x
    // axis 0.
    const int no = -1;
    const Name names[] = {
        {"a", SDL_CONTROLLER_BUTTON_A, no, SDLK_a},
        {"South", SDL_CONTROLLER_BUTTON_A, no, SDLK_UNKNOWN},
        {"east", SDL_CONTROLLER_BUTTON_B, no, SDLK_UNKNOWN},
        {"start", SDL_CONTROLLER_BUTTON_START, no, SDLK_UNKNOWN},
        {"dpup", SDL_CONTROLLER_BUTTON_DPAD_UP, no, SDLK_UNKNOWN},
        {"leftshoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, no, SDLK_UNKNOWN},
        {"leftx", no, SDL_CONTROLLER_AXIS_LEFTX, SDLK_UNKNOWN},
        {"RIGHTY", no, SDL_CONTROLLER_AXIS_RIGHTY, SDLK_UNKNOWN},
        {"Space", no, no, SDLK_SPACE},
        {"enter", no, no, SDLK_RETURN},
        {"Return", no, no, SDLK_RETURN},
        {"shift", no, no, SDLK_LSHIFT},
        {"Esc", no, no, SDLK_ESCAPE},
        {"left", no, no, SDLK_LEFT},
        {"W", no, no, SDLK_w},
        {"Tab", no, no, SDLK_TAB},
        {"nonsense", no, no, SDLK_UNKNOWN},
    };
    for (const Name& n : names) {
        auto b = Controls::ButtonFromName(n.text);
        auto a = Controls::AxisFromName(n.text);
        auto k = Controls::KeyFromName(n.text);
        EXPECT_EQ(b ? static_cast<int>(*b) : no, n.button) << n.text;
        EXPECT_EQ(a ? static_cast<int>(*a) : no, n.axis) << n.text;
        EXPECT_EQ(k.value_or(SDLK_UNKNOWN), n.key) << n.text;
    }
}

// ---- SDL's virtual game controllers, through SDL's event queue ----

class VirtualPads : public ControlsTest {
  protected:
    // The base resets SDL input first and the pads start on that clean state. If they cannot
    // start, the fatal assertion keeps the test body from running and prints the reason.
    void SetUp() override {
        ControlsTest::SetUp();
        std::string why;
        ASSERT_TRUE(eng::StartPads(&why)) << why;
    }
    void TearDown() override {
        for (int index : attached_) SDL_JoystickDetachVirtual(index);
        ControlsTest::TearDown();
    }
    // A standard pad, mapped as a game controller; returns its device index.
    int Attach(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        attached_.push_back(index);
        return index;
    }
    // SDL finds a joystick by instance id only once it has been opened. Call Pump after Attach
    // before using this, or the result is null.
    static SDL_Joystick* Stick(int index) {
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    }
    // Polling comes first, so that events waiting in SDL's queue are latched by the BeginFrame
    // calls of the same pump and not one frame later.
    static void Pump() {
        eng::PollSdlEvents();
        Input::BeginFrame();
        Controls::BeginFrame();
    }
    std::vector<int> attached_;
};

// Follows one session through plugging in, handing over and unplugging. The steps build on each
// other: A, B and the left stick of the first pad stay pressed until it is detached.
TEST_F(VirtualPads, HotPlugButtonsAxesAndTheFirstPadInCharge) {
    int first = Attach("first pad");
    Pump();
    ASSERT_EQ(eng::OpenPadCount(), 1);
    SDL_Joystick* one = Stick(first);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(eng::PadInCharge(), SDL_JoystickInstanceID(one));

    SDL_JoystickSetVirtualButton(one, SDL_CONTROLLER_BUTTON_A, 1);
    // Raw axis values span -32768 to 32767 and are read as -1 to 1. The lowest gives exactly -1,
    // and 16384 gives about 0.5; the tolerance below covers dividing by either 32767 or 32768.
    SDL_JoystickSetVirtualAxis(one, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(one, SDL_CONTROLLER_AXIS_LEFTY, 16384);
    Pump();
    EXPECT_TRUE(Controls::ButtonDown(SDL_CONTROLLER_BUTTON_A));
    EXPECT_EQ(Controls::Axis(SDL_CONTROLLER_AXIS_LEFTX), -1.0f);
    EXPECT_NEAR(Controls::Axis(SDL_CONTROLLER_AXIS_LEFTY), 0.5f, 1e-4);
    EXPECT_EQ(Controls::LastDevice(), InputDevice::Pad);
    SDL_JoystickSetVirtualButton(one, SDL_CONTROLLER_BUTTON_B, 1);
    Pump();
    EXPECT_TRUE(Input::GetBackKeyDown()) << "the east button is the back key";

    // A second pad is heard only once the first goes.
    int second = Attach("second pad");
    Pump();
    ASSERT_EQ(eng::OpenPadCount(), 2);
    SDL_Joystick* two = Stick(second);
    ASSERT_NE(two, nullptr);
    SDL_JoystickSetVirtualButton(two, SDL_CONTROLLER_BUTTON_X, 1);
    Pump();
    EXPECT_FALSE(Controls::Button(SDL_CONTROLLER_BUTTON_X));

    // X is let go before the handover, so that pressing it later is a change of state. SDL raises
    // no event for a button that is already down.
    SDL_JoystickSetVirtualButton(two, SDL_CONTROLLER_BUTTON_X, 0);
    Pump();
    SDL_JoystickDetachVirtual(first);
    std::erase(attached_, first);
    Pump();
    EXPECT_EQ(eng::OpenPadCount(), 1);
    EXPECT_EQ(eng::PadInCharge(), SDL_JoystickInstanceID(two));
    // The test never released A or centred the stick, so losing the pad must clear them. Otherwise
    // they would stay held with no device left to release them.
    EXPECT_FALSE(Controls::Button(SDL_CONTROLLER_BUTTON_A)) << "the gone pad's buttons let go";
    EXPECT_EQ(Controls::Axis(SDL_CONTROLLER_AXIS_LEFTX), 0.0f);
    SDL_JoystickSetVirtualButton(two, SDL_CONTROLLER_BUTTON_X, 1);
    Pump();
    EXPECT_TRUE(Controls::ButtonDown(SDL_CONTROLLER_BUTTON_X));

    // Rumble goes to the pad in charge; a virtual pad has no motor, which
    // is no fault.
    Controls::Rumble(0.5f, 0.1f);
    // The call is counted even though the pad cannot shake.
    EXPECT_EQ(Controls::RumbleCount(), 1);
}

// Pushes hand-made key events into SDL's queue, so the path from polling to Controls is tested
// without a real keyboard. The release is a copy of the press with another type, which keeps the
// same key symbol.
TEST_F(VirtualPads, KeyEventsFeedTheKeyboard) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_LEFT;
    SDL_PushEvent(&down);
    Pump();
    EXPECT_TRUE(Controls::KeyDown(SDLK_LEFT));
    EXPECT_EQ(Controls::DirectionKeys(), Vec2(-1, 0));
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    SDL_PushEvent(&up);
    Pump();
    EXPECT_TRUE(Controls::KeyUp(SDLK_LEFT));
    // Letting go of a key leaves the keyboard as the last device.
    EXPECT_EQ(Controls::LastDevice(), InputDevice::Keyboard);
}

}  // namespace
