/*
 * Feeds hand-built SDL events to the SDL input layer and checks what the engine's input, platform
 * and quit state report afterwards. Pointer and back-key tests follow one order: feed the events,
 * call Input::BeginFrame, then ask for the state of that frame. The hidden state and the quit flag
 * are also read straight after an event, with no new frame between. All of this state outlives a
 * single test, so the fixture resets it before and after each one. The last test goes through
 * SDL's real event queue instead of feeding events directly.
 */
#include "engine/input/sdl_input.h"

#include <gtest/gtest.h>

#include <vector>

#include <SDL2/SDL.h>

#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"

namespace {

using eng::Input;

class SdlInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        eng::ResetSdlInput();
        eng::Platform::Reset();
        // Finger positions arrive as fractions of the window, so the pixel values expected below
        // depend on this size.
        eng::Screen::SetSize(1280, 720);
    }
    void TearDown() override {
        Input::Reset();
        eng::ResetSdlInput();
        eng::Platform::Reset();
    }

    void Feed(const SDL_Event& e) {
        // The callback gets the events the input layer hands on; keeping only their types lets a
        // test compare which ones came through and in what order.
        eng::FeedSdlEvent(e, [this](const SDL_Event& p) { passedOn.push_back(p.type); });
    }
    // A `which` of SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch; the default 0
    // stands for an ordinary mouse.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                           Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event Motion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // x and y run from 0 to 1 across the window, unlike the pixel positions of the mouse helpers.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }

    // Grows over a whole test and is not cleared between steps; googletest builds a new fixture
    // for each test, so it starts empty.
    std::vector<Uint32> passedOn;
};

TEST_F(SdlInputTest, LeftMouseButtonDrivesThePointer) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(100, 200));
    Feed(Motion(150, 250));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButton());
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(150, 250));
    // Released away from the last motion, so the position check shows that the release event moves
    // the pointer too.
    Feed(Mouse(SDL_MOUSEBUTTONUP, 160, 260));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(160, 260));
}

// Each of the three events carries a position other than the origin, so a pointer still at (0, 0)
// shows that none of them got through.
TEST_F(SdlInputTest, OtherButtonsAndTouchMadeMouseEventsAreIgnored) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT));
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 2, 2, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    Feed(Motion(3, 3, SDL_TOUCH_MOUSEID));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown());
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(0, 0));
}

TEST_F(SdlInputTest, FirstFingerDrivesThePointerInPixels) {
    Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    Feed(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger: ignored
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown());
    // 0.5 * 1280 = 640 and 0.25 * 720 = 180; the second finger would have given (1152, 648).
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(640, 180));

    Feed(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    Feed(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
    Feed(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButton()) << "lifting the second finger must not release";
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(320, 360));

    Feed(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp());

    // With the first finger up, the next finger takes over.
    Feed(Finger(SDL_FINGERDOWN, 9, 0, 1));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown());
    // A fraction of 1 maps to the full height, 720, and y keeps growing downwards.
    EXPECT_EQ(Input::mousePosition(), eng::Vec2(0, 720));
}

TEST_F(SdlInputTest, EscapeAndAndroidBackAreTheBackKeyOncePerPress) {
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        Feed(Key(k));
        Feed(Key(k, 1));  // auto-repeat while held
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetBackKeyDown()) << SDL_GetKeyName(k);
        // A repeat alone in a new frame, with no key-up before it, must not count as another
        // press.
        Feed(Key(k, 1));
        Input::BeginFrame();
        EXPECT_FALSE(Input::GetBackKeyDown()) << SDL_GetKeyName(k) << " repeat counted";
    }
    Feed(Key(SDLK_SPACE));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetBackKeyDown());
}

TEST_F(SdlInputTest, WindowEventsAndF11ArePassedOnQuitIsFlagged) {
    SDL_Event win{};
    win.type = SDL_WINDOWEVENT;
    win.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    Feed(win);
    Feed(Key(SDLK_F11));
    Feed(Key(SDLK_F11, 1));
    Feed(Key(SDLK_ESCAPE));
    // Of the four events two come through: the F11 repeat is dropped, and Escape is kept as the
    // back key.
    EXPECT_EQ(passedOn, (std::vector<Uint32>{SDL_WINDOWEVENT, SDL_KEYDOWN}));

    EXPECT_FALSE(eng::SdlQuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Feed(quit);
    EXPECT_TRUE(eng::SdlQuitRequested());
    eng::ClearSdlQuit();
    EXPECT_FALSE(eng::SdlQuitRequested());
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfThePointer) {
    Feed(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    Input::BeginFrame();
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No finger-up is fed, so the release seen in the next frame comes from the lost focus alone.
    Feed(lost);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_FALSE(Input::GetMouseButton());
    EXPECT_EQ(passedOn, (std::vector<Uint32>{SDL_WINDOWEVENT}));
    // The next touch starts a fresh press.
    Feed(Finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown());
}

// Out of sight and back: every way a window goes and comes, each hiding
// counted once, and the finger let go of.
TEST_F(SdlInputTest, HidingTheWindowLetsGoAndMarksTheAppAway) {
    // `away` and `back` hold SDL window event codes, fed in the order listed.
    struct Case {
        const char* name;
        std::vector<Uint8> away, back;
    };
    const Case cases[] = {
        {"a browser tab behind another",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN},
         {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED}},
        {"minimised", {SDL_WINDOWEVENT_MINIMIZED}, {SDL_WINDOWEVENT_RESTORED}},
        {"minimised and hidden",
         {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN},
         {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED}},
        {"hidden, shown by being drawn", {SDL_WINDOWEVENT_HIDDEN}, {SDL_WINDOWEVENT_EXPOSED}},
    };
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    // Platform is not reset between the cases, so the expected count runs on from 1 to 4.
    int times = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feed(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
        Input::BeginFrame();
        // Both events of a two-step hiding arrive before the count is read; minimised and then
        // hidden must still add just one.
        for (Uint8 what : c.away) Feed(window(what));
        Input::BeginFrame();
        EXPECT_TRUE(eng::Platform::hidden());
        EXPECT_EQ(eng::Platform::timesHidden(), ++times);
        EXPECT_FALSE(Input::GetMouseButton());
        for (Uint8 what : c.back) Feed(window(what));
        EXPECT_FALSE(eng::Platform::hidden());
        EXPECT_EQ(eng::Platform::timesHidden(), times);
    }
    // Losing the focus alone (another window in front) is not going away.
    Feed(window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(eng::Platform::hidden());
}

TEST_F(SdlInputTest, PollDrainsTheQueue) {
    // Pushing to and polling SDL's queue needs the event subsystem running, which the tests that
    // feed events directly do without.
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, 4, 5);
    SDL_Event up = Mouse(SDL_MOUSEBUTTONUP, 4, 5);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    eng::PollSdlEvents();
    Input::BeginFrame();
    // Press and release fall within one frame: both edges are reported although the button is no
    // longer held, so a quick tap is not lost.
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_FALSE(Input::GetMouseButton());
    SDL_Quit();
}

}  // namespace
