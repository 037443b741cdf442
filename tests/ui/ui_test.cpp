// The interface on a headless target: canvas scaling, hit-testing and
// clicks, fills, text, layout, scroll views and colour tweens.
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tween.h"

using namespace eng;

// A target for calls bound in data.
struct UiCounter : Component {
    PLONK_COMPONENT(UiCounter)
    int total = 0;
    // Takes a number, so it covers calls with an "arg" in the data, as Bump covers those without.
    void Add(int n) { total += n; }
    void Bump() { ++total; }
    // The strings given here are what data writes after the dot, as in "UiCounter.Add". An
    // operation not listed cannot be called by name.
    static void Reflect(TypeBuilder<UiCounter>& t) {
        t.Method("Add", &UiCounter::Add);
        t.Method("Bump", &UiCounter::Bump);
    }
};
PLONK_REGISTER(UiCounter)

namespace {

// Black adds up to 0, so IsLit can tell whatever is drawn from the background by brightness alone.
constexpr Color kBackground{0, 0, 0, 1};

// Pointer and pixel positions count from the top-left corner with y down, while canvas positions
// count from the parent's anchor with y up. At 1280x720 a canvas unit is a pixel, so a rect at
// (300, 200) from the centre is at pixel (940, 160).
class Ui : public ::testing::Test {
  protected:
    void SetUp() override { Make(1280, 720); }
    // The input state is static and outlives the world. Without the reset a pointer left down by
    // one test would still be down in the next.
    void TearDown() override { Input::Reset(); }

    // May be called again within a test to change the target size. The old world is dropped first,
    // so references to its objects are dead afterwards, while draw_ and canvas_ are set anew.
    void Make(int w, int h) {
        world_.reset();
        Input::Reset();
        world_ = std::make_unique<World>();
        world_->AddSystem<InputSystem>();
        world_->AddSystem<UiSystem>();
        draw_ = &world_->AddSystem<DrawSystem>(Renderer::CreateHeadless(w, h));
        Object& cam = world_->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        // Moved back along z, so that what lies at z 0 is in front of the camera.
        cam.transform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>()->backgroundColor = kBackground;
        Object& c = world_->CreateObject("Canvas");
        canvas_ = c.AddComponent<Canvas>();
    }

    // A rect child: anchored at the parent's centre unless told otherwise.
    Object& Rect(const char* name, Object& parent, Vec2 pos, Vec2 size) {
        Object& o = world_->CreateObject(name, &parent.transform());
        o.transform().MakeRect();
        o.transform().SetAnchoredPosition(pos);
        o.transform().SetSizeDelta(size);
        return o;
    }
    // Stretched over the whole parent.
    Object& FullScreen(const char* name, Object& parent) {
        // A zero size delta means no difference from the anchored area, which the next line
        // spreads over the whole parent.
        Object& o = Rect(name, parent, {0, 0}, {0, 0});
        o.transform().SetAnchors({0, 0}, {1, 1});
        return o;
    }
    Image& AddImage(Object& o, Color c) {
        auto* img = o.AddComponent<Image>();
        img->color = c;
        return *img;
    }
    // The white image gives the pointer something to hit and shows the button's state colours
    // unchanged. The counter is held by reference, so it must live for as long as the button may
    // be clicked.
    Button& AddButton(Object& o, int& clicks) {
        AddImage(o, {1, 1, 1, 1});
        auto* b = o.AddComponent<Button>();
        b->onClick.AddListener([&clicks] { ++clicks; });
        return *b;
    }

    // Runs a frame and keeps its picture for Pixel / IsLit.
    void Frame() {
        world_->Frame(1.0 / 60);
        shot_ = draw_->renderer().Capture();
    }
    // The position and the button state are set before the frame that reads them. Press and
    // Release each run a frame, so a Tap takes two.
    void Press(Vec2 p) {
        Input::SetPointerPosition(p);
        Input::SetPointerDown(true);
        Frame();
    }
    // Leaves the pointer up or down as it was: between Press and Release this is a drag, otherwise
    // a hover.
    void MoveTo(Vec2 p) {
        Input::SetPointerPosition(p);
        Frame();
    }
    void Release(Vec2 p) {
        Input::SetPointerPosition(p);
        Input::SetPointerDown(false);
        Frame();
    }
    void Tap(Vec2 p) {
        Press(p);
        Release(p);
    }
    // Reads the picture of the latest Frame, so at least one must have run.
    SDL_Color Pixel(int x, int y) { return PixelAt(*shot_, x, y); }
    // The three channels are added, from 0 to 765, and anything above 60 counts. Pure red gives
    // 255 and passes, while a faint trace on black does not.
    bool IsLit(int x, int y) {
        SDL_Color c = Pixel(x, y);
        return c.r + c.g + c.b > 60;
    }

    std::unique_ptr<World> world_;
    // Owned by world_, like canvas_ below. Both are valid until the next Make.
    DrawSystem* draw_ = nullptr;
    Canvas* canvas_ = nullptr;
    SurfacePtr shot_;
};

// --- canvas scaling -----------------------------------------------------------

struct ScaleCase {
    int w, h;
    // A 100x100 image in the canvas centre, and one at the top-left corner.
    int centreHalf;  // half its side in pixels
    // The whole side, because this image grows from the corner and not from its middle.
    int cornerSide;
};

class CanvasScale : public Ui, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, ReferenceLayoutStaysWholeAndCentred) {
    const ScaleCase& c = GetParam();
    // Replaces the 1280x720 world that SetUp has already made.
    Make(c.w, c.h);
    AddImage(Rect("Centre", canvas_->gameObject(), {0, 0}, {100, 100}), {1, 0, 0, 1});
    Object& corner = Rect("Corner", canvas_->gameObject(), {0, 0}, {100, 100});
    // With anchor and pivot both at the top left, the image hangs from that corner and a position
    // of (0, 0) puts it flush with both edges.
    corner.transform().SetAnchors({0, 1}, {0, 1});
    corner.transform().SetPivot({0, 1});
    AddImage(corner, {0, 1, 0, 1});
    Frame();
    int cx = c.w / 2, cy = c.h / 2;
    EXPECT_TRUE(IsLit(cx, cy));
    // The probes stay two pixels off the edge on either side. At 1024x768 the scale is 1024 / 1280
    // = 0.8, so half of 100 units is 40 pixels: 38 must be lit and 42 dark.
    EXPECT_TRUE(IsLit(cx + c.centreHalf - 2, cy + c.centreHalf - 2));
    EXPECT_FALSE(IsLit(cx + c.centreHalf + 2, cy));
    EXPECT_TRUE(IsLit(1, 1));
    EXPECT_TRUE(IsLit(c.cornerSide - 2, c.cornerSide - 2));
    EXPECT_FALSE(IsLit(c.cornerSide + 2, 1));
}

// 1920x1080 scales by 1.5; 1024x768 by 0.8 (width-bound, taller canvas).
INSTANTIATE_TEST_SUITE_P(Sizes, CanvasScale,
                         ::testing::Values(ScaleCase{1280, 720, 50, 100},
                                           ScaleCase{1920, 1080, 75, 150},
                                           ScaleCase{1024, 768, 40, 80}));

// --- clicks -------------------------------------------------------------------

TEST_F(Ui, PopUpDimTakesTheClicksMeantForWhatLiesUnderIt) {
    int playClicks = 0, closeClicks = 0;
    AddButton(Rect("Play", canvas_->gameObject(), {0, 0}, {200, 80}), playClicks);

    // Made after the Play button under the same parent, so it lies above it.
    Object& popup = FullScreen("PopUp", canvas_->gameObject());
    AddImage(popup, {0, 0, 0, 0.6f});  // the dim
    AddButton(Rect("Close", popup, {300, 200}, {80, 80}), closeClicks);

    Tap({640, 360});
    EXPECT_EQ(playClicks, 0);
    // Asked after the release, with the pointer still over the dim layer.
    EXPECT_TRUE(UiSystem::IsPointerOverUi());
    // Canvas y points up and pixel y down, hence the minus: (300, 200) from the centre is pixel
    // (940, 160).
    Tap({640 + 300, 360 - 200});
    EXPECT_EQ(closeClicks, 1);

    // The same tap that was swallowed before must now reach the button, which shows that nothing
    // but the pop-up was in its way.
    world_->Destroy(popup);
    Frame();
    Tap({640, 360});
    EXPECT_EQ(playClicks, 1);
}

TEST_F(Ui, ScreenCanvasWithHigherOrderIsOnTop) {
    int lowClicks = 0, highClicks = 0;
    Object& second = world_->CreateObject("Second Canvas");
    // The second canvas is newer and has the higher order until the first one is raised below, so
    // the result has to come from the changed order.
    second.AddComponent<Canvas>()->sortingOrder = 5;
    AddButton(Rect("High", second, {0, 0}, {100, 100}), highClicks);
    canvas_->sortingOrder = 10;  // the first canvas now lies above
    AddButton(Rect("Low", canvas_->gameObject(), {0, 0}, {100, 100}), lowClicks);
    Tap({640, 360});
    EXPECT_EQ(lowClicks, 1);
    EXPECT_EQ(highClicks, 0);
}

// The pointer's target follows each change to the canvases made between
// frames: their order, their objects' activity, their switches, their
// parents, a new canvas and a destroyed one.
TEST_F(Ui, TopmostCanvasFollowsEachChangeBetweenFrames) {
    // Indexed like Step::top: 0 for the first canvas, 1 for the second, 2 for the third.
    int clicks[3] = {};
    AddButton(Rect("First", canvas_->gameObject(), {0, 0}, {100, 100}), clicks[0]);
    Object& second = world_->CreateObject("Second Canvas");
    Canvas* secondCanvas = second.AddComponent<Canvas>();
    AddButton(Rect("Second", second, {0, 0}, {100, 100}), clicks[1]);
    // Null until the step that makes the third canvas, and used once more by the step that
    // destroys it. The lambdas hold it by reference, so they see the later value.
    Object* third = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
        // Index of the button that the tap after this change must reach.
        int top;
    };
    // The steps build on one another: each starts from the state the one before has left, so they
    // cannot be reordered or taken out singly without checking the expected values after them.
    const Step steps[] = {
        {"equal orders: the later canvas", [] {}, 1},
        {"the first raised", [&] { canvas_->sortingOrder = 3; }, 0},
        {"the second raised higher", [&] { secondCanvas->sortingOrder = 4; }, 1},
        {"the second's object off", [&] { second.SetActive(false); }, 0},
        {"the second's object on", [&] { second.SetActive(true); }, 1},
        {"the second canvas switched off", [&] { secondCanvas->SetEnabled(false); }, 0},
        {"the second canvas switched on", [&] { secondCanvas->SetEnabled(true); }, 1},
        {"the second a world canvas, below the screen's",
         [&] { secondCanvas->renderMode = RenderMode::WorldSpace; }, 0},
        {"the second on the screen again",
         [&] { secondCanvas->renderMode = RenderMode::ScreenSpaceOverlay; }, 1},
        {"a third canvas on top",
         [&] {
             third = &world_->CreateObject("Third Canvas");
             third->AddComponent<Canvas>()->sortingOrder = 9;
             AddButton(Rect("Third", *third, {0, 0}, {100, 100}), clicks[2]);
         },
         2},
        {"the first's object holds the second: drawn with the first",
         [&] { second.transform().SetParent(&canvas_->gameObject().transform(), false); }, 2},
        {"the third gone", [&] { world_->Destroy(*third); }, 1},
        {"the second apart again, below the first",
         [&] {
             // Back at the root it is ranked by its own order again, and 1 lies below the 3 given
             // to the first canvas earlier.
             second.transform().SetParent(nullptr, false);
             secondCanvas->sortingOrder = 1;
         },
         0},
    };
    int seen[3] = {};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Frame();
        Tap({640, 360});
        // Running totals for all three buttons, so a click that reaches the wrong one fails as
        // well as a click that is lost. After the first three steps, for instance, they stand at
        // 1, 2 and 0.
        ++seen[step.top];
        EXPECT_EQ(clicks[0], seen[0]);
        EXPECT_EQ(clicks[1], seen[1]);
        EXPECT_EQ(clicks[2], seen[2]);
    }
}

TEST_F(Ui, NonInteractableButtonIgnoresClicksAndLooksDisabled) {
    int clicks = 0;
    Button& b = AddButton(Rect("Buy", canvas_->gameObject(), {0, 0}, {200, 80}), clicks);
    b.interactable = false;
    Tap({640, 360});
    // Called directly, past the pointer: the refusal must lie in the button and not just in the
    // hit test.
    b.Click();
    EXPECT_EQ(clicks, 0);
    // The image is white and opaque, so the drawn alpha is the disabled colour's own.
    EXPECT_FLOAT_EQ(b.graphic()->drawColor().a, b.disabledColor.a);

    b.interactable = true;
    Tap({640, 360});
    EXPECT_EQ(clicks, 1);
    b.gameObject().SetActive(false);
    b.Click();  // an inactive button does nothing either
    EXPECT_EQ(clicks, 1);
}

TEST_F(Ui, AClickIsAPressAndAReleaseOnTheSameButton) {
    int a = 0, b = 0;
    Button& left = AddButton(Rect("A", canvas_->gameObject(), {-200, 0}, {100, 100}), a);
    AddButton(Rect("B", canvas_->gameObject(), {200, 0}, {100, 100}), b);

    // The buttons are centred at x 440 and 840, 200 to either side of the middle.
    Press({440, 360});
    EXPECT_TRUE(left.pressed());
    EXPECT_FLOAT_EQ(left.graphic()->drawColor().r, left.pressedColor.r);
    Release({840, 360});  // let go over the other button
    // Neither button may count it: the first was not released on and the second was not pressed.
    EXPECT_EQ(a + b, 0);
    EXPECT_FALSE(left.pressed());

    Press({440, 360});
    // A point outside both buttons. Leaving the pressed button does not cancel the press, and
    // coming back before the release still makes a click.
    MoveTo({700, 100});
    Release({445, 365});  // back on the same one
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(Ui, DataBoundCallsRunByNameThenCodeListeners) {
    // Holds a counter as well, but no call names this object, so its total has to stay 0.
    Object& root = world_->CreateObject("Menu");
    auto* counter = root.AddComponent<UiCounter>();
    Object& btn = Rect("Level7", canvas_->gameObject(), {0, 0}, {100, 100});
    AddImage(btn, {1, 1, 1, 1});
    auto* b = btn.AddComponent<Button>();
    // Targets resolve within the button's own tree (no loader here).
    Object& local = world_->CreateObject("Target", &canvas_->transform());
    auto* near = local.AddComponent<UiCounter>();

    std::string err;
    // The middle call names an operation that is not registered. It must be logged and passed over
    // while the third still runs: 7 + 1 = 8.
    Json calls = Json::parse(R"([
        {"target": "Target", "call": "UiCounter.Add", "arg": 7},
        {"target": "Target", "call": "UiCounter.Nope"},
        {"target": "Target", "call": "UiCounter.Bump"}])");
    ASSERT_TRUE(FieldTraits<ButtonClickedEvent>::Read(calls, b->onClick, nullptr, err)) << err;
    // Starts at -1, a value the counter does not reach, so a listener that has not run is told
    // from one that saw 0.
    int order = 0, listenerSaw = -1;
    b->onClick.AddListener([&] {
        listenerSaw = near->total;
        ++order;
    });

    // Cleared here so that the message looked for below comes from this tap.
    Log::Clear();
    Tap({640, 360});
    EXPECT_EQ(near->total, 8);
    EXPECT_EQ(listenerSaw, 8);  // listeners run after the data calls
    EXPECT_EQ(counter->total, 0);
    EXPECT_TRUE(Log::Contains("UiCounter.Nope"));

    b->onClick.RemoveAllListeners();
    // The second run adds another 7 + 1 to the total, while order stays at 1 because the listener
    // is gone.
    b->Click();
    EXPECT_EQ(near->total, 16);  // the data calls stay
    EXPECT_EQ(order, 1);
}

// The cases are an object in place of a list, a call without a target, a call name without a dot,
// and a list as the argument.
TEST(ButtonData, MalformedCallsAreRejectedWithTheField) {
    struct {
        const char* json;
        // A part of the error text that points to the wrong field, so the message is tested and
        // not just the refusal.
        const char* mentions;
    } cases[] = {
        {R"({"target": "A"})", "list"},
        {R"([{"call": "X.Y"}])", "target"},
        {R"([{"target": "A", "call": "NoDot"}])", "Type.Operation"},
        {R"([{"target": "A", "call": "X.Y", "arg": [1]}])", "arg"},
    };
    for (const auto& c : cases) {
        // Event and error text are new for each case, so nothing read from one can affect the
        // next.
        ButtonClickedEvent e;
        std::string err;
        EXPECT_FALSE(FieldTraits<ButtonClickedEvent>::Read(Json::parse(c.json), e, nullptr, err))
            << c.json;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    }
}

TEST_F(Ui, PointerOverUiOnlyOverRaycastTargets) {
    AddImage(Rect("Panel", canvas_->gameObject(), {0, 0}, {200, 200}), {1, 1, 1, 1});
    Object& label = Rect("Label", canvas_->gameObject(), {400, 0}, {200, 200});
    // raycastTarget is left as it comes, so the test also fixes that a Text does not catch the
    // pointer by default.
    label.AddComponent<Text>()->text = "Score";
    Image& ghost =
        AddImage(Rect("Ghost", canvas_->gameObject(), {-400, 0}, {200, 200}), {1, 1, 1, 1});
    // Same image as the panel but for this switch, so the different result can come from nothing
    // else.
    ghost.raycastTarget = false;
    struct {
        Vec2 at;
        bool over;
    } cases[] = {{{640, 360}, true}, {{1040, 360}, false}, {{240, 360}, false}, {{10, 10}, false}};
    for (auto c : cases) {
        Input::SetPointerPosition(c.at);
        // The pointer has moved but nothing is pressed: the answer follows from hovering alone,
        // once a frame has run.
        Frame();
        EXPECT_EQ(UiSystem::IsPointerOverUi(), c.over) << c.at.x;
    }
}

TEST_F(Ui, WorldCanvasSitsInTheWorldUnderScreenCanvases) {
    Object& wc = world_->CreateObject("LevelCanvas");
    auto* world = wc.AddComponent<Canvas>();
    world->renderMode = RenderMode::WorldSpace;
    world->sortingLayerName = "Default";
    // At the scale below these are 20 by 10 world units.
    wc.transform().SetSizeDelta({1000, 500});
    wc.transform().SetLocalScale({0.02f, 0.02f, 1});  // 50 canvas units a world unit
    wc.transform().SetPosition({2, 1, 0});
    int targetClicks = 0;
    AddButton(Rect("Target", wc, {0, 0}, {50, 50}), targetClicks);  // 1x1 unit at (2, 1)
    Frame();
    // The camera shows 72 px a unit: (2, 1) is pixel (784, 288).
    EXPECT_TRUE(IsLit(784, 288));
    // The target is one unit wide, so it reaches 36 pixels from its centre: 33 is inside and 40
    // outside.
    EXPECT_TRUE(IsLit(784 + 33, 288 + 33));
    EXPECT_FALSE(IsLit(784 + 40, 288));
    Tap({784, 288});
    EXPECT_EQ(targetClicks, 1);

    int overlayClicks = 0;
    // From the screen's centre (144, 72) leads to pixel (784, 288), right over the world target.
    // The next tap must stop at this button.
    AddButton(Rect("Over", canvas_->gameObject(), {144, 72}, {40, 40}), overlayClicks);
    Tap({784, 288});
    EXPECT_EQ(overlayClicks, 1);
    EXPECT_EQ(targetClicks, 1);
}

// --- fills --------------------------------------------------------------------

struct FillCase {
    const char* name;
    // Decides which origins make sense: left or right for a horizontal fill, top or bottom for a
    // vertical one.
    FillMethod method;
    FillOrigin origin;
    // Has a meaning for the radial fills; the straight ones pass true throughout.
    bool clockwise;
    // Which quarters of a 200x200 image are covered.
    bool topLeft, topRight, bottomLeft, bottomRight;
};

class Fill : public Ui, public ::testing::WithParamInterface<FillCase> {};

TEST_P(Fill, HalfFillCoversTheExpectedHalf) {
    const FillCase& c = GetParam();
    Image& img = AddImage(Rect("Fill", canvas_->gameObject(), {0, 0}, {200, 200}), {1, 1, 1, 1});
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    // Half is the amount at which two of the quarters are full and two empty, whichever method is
    // used.
    img.fillAmount = 0.5f;
    Frame();
    // The probes sit in the middle of the quarters, 50 pixels from both centre lines, clear of the
    // border of the fill.
    EXPECT_EQ(IsLit(640 - 50, 360 - 50), c.topLeft);
    EXPECT_EQ(IsLit(640 + 50, 360 - 50), c.topRight);
    EXPECT_EQ(IsLit(640 - 50, 360 + 50), c.bottomLeft);
    EXPECT_EQ(IsLit(640 + 50, 360 + 50), c.bottomRight);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fill,
    ::testing::Values(FillCase{"HorizontalFromLeft", FillMethod::Horizontal, FillOrigin::Left, true,
                               true, false, true, false},
                      FillCase{"HorizontalFromRight", FillMethod::Horizontal, FillOrigin::Right,
                               true, false, true, false, true},
                      FillCase{"VerticalFromBottom", FillMethod::Vertical, FillOrigin::Bottom, true,
                               false, false, true, true},
                      FillCase{"VerticalFromTop", FillMethod::Vertical, FillOrigin::Top, true, true,
                               true, false, false},
                      FillCase{"RadialTopClockwise", FillMethod::Radial360, FillOrigin::Top, true,
                               false, true, false, true},
                      FillCase{"RadialTopCounter", FillMethod::Radial360, FillOrigin::Top, false,
                               true, false, true, false},
                      FillCase{"RadialLeftClockwise", FillMethod::Radial360, FillOrigin::Left, true,
                               true, true, false, false}),
    [](const ::testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });

TEST_F(Ui, RadialFillGrowsRoundTheCentre) {
    Image& img = AddImage(Rect("Wheel", canvas_->gameObject(), {0, 0}, {200, 200}), {1, 1, 1, 1});
    img.fillMethod = FillMethod::Radial360;
    img.fillOrigin = FillOrigin::Top;
    // The direction is not set here, so the probes below also rely on clockwise being the default.
    img.fillAmount = 0.3f;  // top-right to past three o'clock
    Frame();
    // The fill covers 0.3 * 360 = 108 degrees from the top. This point lies at 45 degrees and the
    // next at about 96, both inside, while the third lies at about 166.
    EXPECT_TRUE(IsLit(640 + 60, 360 - 60));
    EXPECT_TRUE(IsLit(640 + 90, 360 + 10));
    EXPECT_FALSE(IsLit(640 + 20, 360 + 80));
    // An amount of zero must draw nothing at all, not a thin slice.
    img.fillAmount = 0;
    Frame();
    EXPECT_FALSE(IsLit(640 + 60, 360 - 60));
}

// --- text ---------------------------------------------------------------------

TEST_F(Ui, TextDrawsGlyphsInsideItsRect) {
    Object& o = Rect("Title", canvas_->gameObject(), {0, 0}, {400, 100});
    auto* t = o.AddComponent<Text>();
    t->text = "Plonkaroo";
    t->fontSize = 48;
    t->color = {1, 1, 1, 1};
    t->alignment = TextAnchor::MiddleCenter;
    Frame();
    // Counts lit pixels on a grid of every second one in both directions, over a box whose right
    // and bottom edges are not included.
    auto lit = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) n += IsLit(x, y);
        return n;
    };
    // The box is the text's own rect: 400 by 100 about (640, 360).
    EXPECT_GT(lit(440, 310, 840, 410), 100);
    EXPECT_EQ(lit(0, 0, 400, 300), 0);
    // Kept before the switch to bold, whose thicker strokes must light more of the same box.
    int regular = lit(440, 310, 840, 410);
    t->bold = true;
    Frame();
    EXPECT_GT(lit(440, 310, 840, 410), regular);
    t->text.clear();
    Frame();
    EXPECT_EQ(lit(440, 310, 840, 410), 0);
}

TEST_F(Ui, MissingFontWarnsAndDrawsNothing) {
    // The font folder is shared by all texts, so the old one is saved and put back straight after
    // the frame that needs the wrong one.
    std::string keep = TextCache::FontDir();
    TextCache::SetFontDir("/nonexistent/fonts");
    Log::Clear();
    Object& o = Rect("Label", canvas_->gameObject(), {0, 0}, {400, 100});
    auto* t = o.AddComponent<Text>();
    t->text = "Hello";
    t->color = {1, 1, 1, 1};
    Frame();
    TextCache::SetFontDir(keep);
    EXPECT_TRUE(Log::Contains("/nonexistent/fonts/DejaVuSans.ttf"));
    EXPECT_FALSE(IsLit(640, 360));
}

// --- layout and scrolling -------------------------------------------------------

TEST(Layout, GridPlacesCellsRowByRowAndReportsItsSize) {
    // A bare world without systems: the layout is run by calling RebuildLayout, not by a frame.
    World world;
    Object& grid = world.CreateObject("Grid");
    grid.transform().MakeRect();
    grid.transform().SetSizeDelta({250, 400});
    auto* g = grid.AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    g->paddingLeft = 20;
    std::vector<Object*> cells;
    for (int i = 0; i < 5; ++i) {
        Object& c = world.CreateObject("Cell", &grid.transform());
        c.transform().MakeRect();
        cells.push_back(&c);
    }
    cells[1]->SetActive(false);  // takes no room
    RebuildLayout(grid.transform());
    // One spacing is added to the free width because the last column needs none after it: 240 /
    // 110 is 2.18, rounded down to 2.
    EXPECT_EQ(g->ColumnCount(), 2);  // (250 - 20 + 10) / 110
    // Grid top-left is (-125, 200) about its centre pivot; cell centres:
    auto centre = [](Object* o) { return o->transform().localPosition().xy(); };
    // With cell 1 left out, cells 0, 2 and 3 take the first three places: two in the top row and
    // one below it. The centres lie half a cell, (50, 25), in from the cell's top-left corner.
    EXPECT_EQ(centre(cells[0]), (Vec2{-125 + 20 + 50, 200 - 25}));
    EXPECT_EQ(centre(cells[2]), (Vec2{-125 + 20 + 110 + 50, 200 - 25}));
    EXPECT_EQ(centre(cells[3]), (Vec2{-125 + 20 + 50, 200 - 55 - 25}));
    // Four active cells in two columns make two rows: 20 + 100 + 10 + 100 = 230 wide and 50 + 5 +
    // 50 = 105 high.
    EXPECT_EQ(g->PreferredSize(), (Vec2{20 + 210, 50 + 5 + 50}));
}

class Scroll : public Ui {
  protected:
    // A 300-high view over a list of ten 100-high entries.
    void SetUp() override {
        // Comes first, because the view is placed on the canvas that it makes.
        Ui::SetUp();
        Object& view = Rect("View", canvas_->gameObject(), {0, 0}, {400, 300});
        AddImage(view, {0.2f, 0.2f, 0.2f, 1});
        scroll_ = view.AddComponent<ScrollRect>();
        Object& content = Rect("Content", view, {0, 0}, {0, 0});
        // Stretched along the top edge of the view and hung from its own top edge, the content
        // grows downwards. Its anchored y is then the distance scrolled, with 0 at the start of
        // the list.
        content.transform().SetAnchors({0, 1}, {1, 1});
        content.transform().SetPivot({0.5f, 1});
        content_ = &content.transform();
        // The layout group stacks the entries, and the fitter sets the content's height to their
        // sum: 10 * 100 = 1000.
        auto* list = content.AddComponent<VerticalLayoutGroup>();
        list->spacing = 0;
        content.AddComponent<ContentSizeFitter>();
        scroll_->content = &content;
        for (int i = 0; i < 10; ++i) {
            Object& e = Rect("Entry", content, {0, 0}, {0, 100});
            AddButton(e, clicks_[i]);
        }
        // Lays everything out, so that the tests start with final sizes.
        Frame();
    }
    ScrollRect* scroll_ = nullptr;
    Transform* content_ = nullptr;
    int clicks_[10] = {};
};

TEST_F(Scroll, ContentGrowsWithItsEntries) {
    EXPECT_FLOAT_EQ(content_->size().y, 1000);
    EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 0);
    // Added after the first layout: the height has to follow at the next frame without being
    // asked.
    Object& extra = Rect("Entry", content_->gameObject(), {0, 0}, {0, 100});
    AddImage(extra, {1, 1, 1, 1});
    Frame();
    EXPECT_FLOAT_EQ(content_->size().y, 1100);
}

TEST_F(Scroll, DraggingScrollsWithinLimitsAndIsNotAClick) {
    // The view spans y 210..510 on screen; entry 0 sits at its top.
    Press({640, 450});
    MoveTo({640, 250});  // drag up by 200: the list moves up
    Release({640, 250});
    EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 200);
    // The list moves along with the pointer, so press and release both fall on entry 2: (450 -
    // 210) / 100 and (250 - 210 + 200) / 100 are both 2.4. The drag has to suppress what would
    // otherwise be a click.
    for (int c : clicks_) EXPECT_EQ(c, 0);

    // Still inside the view, whose lower edge is at 510. A drag has to begin there to move the
    // list.
    Press({640, 500});
    MoveTo({640, 0});
    MoveTo({640, -2000});  // far past the end
    Release({640, -2000});
    EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 700);  // 1000 - 300

    // The other limit: pulled down much further than the 700 scrolled, the list stops at its
    // start.
    Press({640, 250});
    MoveTo({640, 2000});
    Release({640, 2000});
    EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 0);
}

TEST_F(Scroll, EntriesOutsideTheViewAreClippedAndTakeNoClicks) {
    // Entry 3 lies below the view (y 510..610), over the background.
    Frame();
    EXPECT_FALSE(IsLit(640, 560));
    Tap({640, 560});
    EXPECT_EQ(clicks_[3], 0);
    // 50 pixels into entry 0, which shows that the entries inside the view still take clicks.
    Tap({640, 260});
    EXPECT_EQ(clicks_[0], 1);
}

// --- tweens -------------------------------------------------------------------

TEST_F(Ui, ColourTweenRunsOnTheImagesObject) {
    Image& img = AddImage(Rect("Dim", canvas_->gameObject(), {0, 0}, {100, 100}), {1, 1, 1, 0});
    bool done = false;
    // Half a second is 30 frames. The one below and the 40 after it run past the end.
    TweenColor(img, {0, 0, 0, 0.8f}, 0.5).OnComplete([&] { done = true; });
    Frame();
    EXPECT_TRUE(tweens::IsTweening(img.gameObject()));
    // The image starts with an alpha of 0, so any rise shows that the tween has begun to write to
    // it.
    EXPECT_GT(img.color.a, 0);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_TRUE(done);
    // Exact equality: the last step must set the target colour itself and not a value close to it.
    EXPECT_EQ(img.color, (Color{0, 0, 0, 0.8f}));
    EXPECT_FALSE(tweens::IsTweening(img.gameObject()));
}

TEST_F(Ui, ColourTweenStopsWhenTheImageGoes) {
    Object& o = Rect("Fading", canvas_->gameObject(), {0, 0}, {100, 100});
    Image& img = AddImage(o, {1, 1, 1, 1});
    TweenAlpha(img, 0, 1.0);
    Frame();
    world_->Destroy(img);  // the object stays; the tween must not touch the dead image
    // The tween lasts 60 frames. These 70 carry the world past the point where it would have
    // ended.
    for (int i = 0; i < 70; ++i) Frame();
    // There is no value to compare: getting here without a crash is the result.
    SUCCEED();
}

class SdlTeardown : public ::testing::Environment {
  public:
    // Runs once after the last test, when the fixtures have already given up their worlds and
    // renderers.
    void TearDown() override { SDL_Quit(); }
};
// The variable exists for its initialiser, which registers the environment before main starts the
// tests. The test framework takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] const auto* const kSdlTeardown =
    ::testing::AddGlobalTestEnvironment(new SdlTeardown);

}  // namespace
