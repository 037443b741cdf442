// The pop-up templates of the menus and the level: each opens the way the
// game opens it (under a full-screen rect of the screen canvas) without a
// data warning, has the children the game binds by path, and its own
// animations end where its layout says.
#include <optional>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/templates.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/runtime/context.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/level/start_level_screen.h"
#include "game/level/winning_screen.h"
#include "game/services/settings_manager.h"

namespace {

namespace fs = std::filesystem;
using eng::Object;

const fs::path kAssets = fs::path(PLONK_SOURCE_DIR) / "assets";

// Copies out the log lines that start with one of the three data prefixes, in log order. It looks
// at whatever the log holds, so a caller that wants the warnings of one step clears the log first.
std::vector<std::string> DataWarnings() {
    std::vector<std::string> out;
    for (const auto& line : eng::Log::Lines())
        if (line.starts_with("ASSETS:") || line.starts_with("UI:") || line.starts_with("RENDER:"))
            out.push_back(line);
    return out;
}

// Puts each warning on a line of its own for a failure message. An empty list gives an empty
// string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

class Popups : public ::testing::Test {
  protected:
    // The context is made before the world, and the world before the objects in it. The options
    // need the asset root, which is why the context is built here and not with the fixture.
    void SetUp() override {
        eng::ContextOptions o;
        o.assetRoot = kAssets;
        context_.emplace(o);
        world_ = eng::MakeWorld({});

        Object& cam = world_->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<eng::Camera>();
        Object& canvas = world_->CreateObject("Canvas");
        canvas.AddComponent<eng::Canvas>();
        Object& screen = world_->CreateObject("Screen", &canvas.transform());
        screen.transform().MakeRect();
        // Anchors on opposite corners with no size delta make this rect as large as the canvas, so
        // a template stretched in the same way covers the whole screen.
        screen.transform().SetAnchors({0, 0}, {1, 1});
        screen.transform().SetSizeDelta({0, 0});
        screen_ = &screen.transform();
    }
    // Undoes SetUp in reverse order, so the world's objects go while the context is still there.
    // screen_ dangles from here on.
    void TearDown() override {
        world_.reset();
        context_.reset();
    }

    // As the game opens a panel: made under the screen rect, then placed at
    // anchored position 0 with scale 1.
    Object* Open(const std::string& path) {
        // Null is handed back to the caller instead of failing here, so the test that knows the
        // path reports it.
        Object* o = eng::Instantiate(path, screen_, false);
        if (!o) return nullptr;
        o->transform().SetAnchoredPosition3D({0, 0, 0});
        o->transform().SetLocalScale({1, 1, 1});
        return o;
    }
    // Steps of a sixtieth of a second: Frames(60) is one second of world time and Frames(150) two
    // and a half.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world_->Frame(1.0 / 60.0);
    }
    // Looks the path up from root and turns a missing child into null, which the tests can assert
    // on.
    static Object* At(Object& root, const std::string& path) {
        eng::Transform* t = root.transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // Accepts null. A missing object or a missing Text comes back as a marker string, so a
    // comparison fails with a readable value instead of a crash.
    static std::string TextOf(Object* o) {
        auto* t = o ? o->GetComponent<eng::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }

    // Declared before the world, so that even without TearDown the members would be destroyed
    // world first.
    std::optional<eng::Context> context_;
    std::unique_ptr<eng::World> world_;
    // Not owned: it points at an object of world_.
    eng::Transform* screen_ = nullptr;
};

TEST_F(Popups, EveryMenuAndLevelTemplateOpensWithoutDataWarnings) {
    // The list is read from the folders, so a newly added template is tested without a change
    // here. Subfolders are not searched.
    std::vector<fs::path> files;
    for (const char* folder : {"MainMenu", "GameComplete", "More Apps"})
        for (const auto& e : fs::directory_iterator(kAssets / "templates" / folder))
            if (e.path().extension() == ".json") files.push_back(e.path());
    // With no files the loop below would do nothing and the test would pass without opening a
    // template.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        // Rebuilds the name Instantiate takes from folder and file stem: the file "MainMenu/Win
        // Screen.json" becomes "MainMenu/Win Screen".
        std::string path = file.parent_path().filename().string() + "/" + file.stem().string();
        SCOPED_TRACE(path);
        // Cleared for each template, so that a warning is reported under the path that caused it.
        eng::Log::Clear();
        Object* o = Open(path);
        ASSERT_NE(o, nullptr);
        Frames(2);  // draws it: sprites and fonts are loaded too
        EXPECT_TRUE(DataWarnings().empty()) << Joined(DataWarnings());
        // The template is removed and a frame run before the next one opens, so the templates are
        // not piled on top of one another.
        eng::Destroy(o);
        Frames(1);
    }
}

// What the game reaches by child path, and what it expects to find there.
struct Bound {
    // Relative to the template's root, with a slash between levels, as At expects it.
    const char* path;
    bool button;  // a Button on the object itself; otherwise a Text
};
struct PopupCase {
    // The path given to Open. Its part after the slash also becomes the name of the test.
    const char* name;
    // May be empty, as for the settings panel: the checks of the dim layer and of "Content" still
    // run.
    std::vector<Bound> children;
};

// Adds the parameter to the shared fixture. Popups itself stays without one, so the TEST_F cases
// can go on using it.
class PopupPaths : public Popups, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupPaths, DimsTheScreenAndHasTheBoundChildren) {
    const PopupCase& c = GetParam();
    Object* root = Open(c.name);
    ASSERT_NE(root, nullptr);
    Frames(1);

    // A dim layer over the whole canvas takes every click meant for what lies under it.
    const eng::Transform& t = root->transform();
    EXPECT_EQ(t.anchorMin(), (eng::Vec2{0, 0}));
    EXPECT_EQ(t.anchorMax(), (eng::Vec2{1, 1}));
    EXPECT_EQ(t.sizeDelta(), (eng::Vec2{0, 0}));
    auto* dim = root->GetComponent<eng::Image>();
    ASSERT_NE(dim, nullptr);
    EXPECT_TRUE(dim->sprite.empty());
    EXPECT_GT(dim->color.a, 0.3f);
    EXPECT_TRUE(dim->raycastTarget);
    // A point near the top-left corner, well away from the middle: a hit here that belongs to the
    // template shows that its layer reaches the edge of the screen.
    eng::Graphic* corner = eng::UiSystem::Raycast({8, 8});
    ASSERT_NE(corner, nullptr);
    // The root is compared separately, so the check does not depend on whether an object counts as
    // its own child.
    EXPECT_TRUE(corner->gameObject().transform().IsChildOf(t) || &corner->gameObject() == root);
    ASSERT_NE(At(*root, "Content"), nullptr);

    for (const Bound& b : c.children) {
        SCOPED_TRACE(b.path);
        Object* o = At(*root, b.path);
        // A missing child ends this case at once, since the lines below dereference it. The trace
        // names the path.
        ASSERT_NE(o, nullptr);
        if (b.button) {
            EXPECT_NE(o->GetComponent<eng::Button>(), nullptr);
            // A button needs a graphic for the pointer to hit, so the Image is required along with
            // it.
            EXPECT_NE(o->GetComponent<eng::Image>(), nullptr);
        } else {
            EXPECT_NE(o->GetComponent<eng::Text>(), nullptr);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Templates, PopupPaths,
    ::testing::Values(PopupCase{"MainMenu/Win Screen",
                                {{"Content/Image/Home", true}, {"Content/Image/Next", true}}},
                      PopupCase{"MainMenu/Lose Screen",
                                {{"Content/Image/Home", true},
                                 {"Content/Image/Replay", true},
                                 {"Content/Image/Continue", true}}},
                      PopupCase{"MainMenu/Confirmation",
                                {{"Content/Image/Yes", true}, {"Content/Image/No", true}}},
                      PopupCase{"MainMenu/StartLevelScreen", {{"Content/CloseBtn", true}}},
                      PopupCase{"MainMenu/Insufficient", {{"Content/Image/CloseBtn", true}}},
                      PopupCase{"MainMenu/Coming Soon", {{"Content/Image/Yes", true}}},
                      PopupCase{"GameComplete/SettingPanel", {}},
                      PopupCase{"MainMenu/ShareScore",
                                {{"Content/Current Score", false},
                                 {"Content/High Score", false},
                                 {"Content/Panel/Home", true},
                                 {"Content/Panel/Share", true},
                                 {"Content/Panel/Restart", true},
                                 {"Content/Panel/Watch Ad", true}}},
                      PopupCase{"MainMenu/ScoreHelp",
                                {{"Content/Image/Text", false}, {"Content/Image/Play", true}}},
                      PopupCase{"MainMenu/ShowUpdate",
                                {{"Content/CloseBtn", true},
                                 {"Content/Image/Update", true},
                                 {"Content/Image/Close", true}}},
                      PopupCase{"MainMenu/LevelSelect", {{"Content/CloseBtn", true}}},
                      PopupCase{"More Apps/More Apps", {{"CloseBtn", true}}}),
    [](const ::testing::TestParamInfo<PopupCase>& p) {
        // Test names may not hold slashes or spaces, so the folder and other signs are dropped:
        // "MainMenu/Win Screen" gives "WinScreen". Names must also differ within the suite, so two
        // templates with the same file name in different folders would clash.
        std::string n = p.param.name;
        std::string out;
        for (char ch : n.substr(n.find('/') + 1))
            if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
        return out;
    });

TEST_F(Popups, WinScreenStarsShareTheirSlotsParentAndButtonsWaitHidden) {
    Object* root = Open("MainMenu/Win Screen");
    ASSERT_NE(root, nullptr);
    auto* win = root->GetComponent<game::WinningScreen>();
    ASSERT_NE(win, nullptr);
    // Stars and slots are paired by index: stars[i] is the one that belongs on slots[i].
    const eng::Handle<Object>* stars[] = {&win->ActualStar1, &win->ActualStar2, &win->ActualStar3};
    const eng::Handle<Object>* slots[] = {&win->Star1, &win->Star2, &win->Star3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_TRUE(*stars[i]);
        ASSERT_TRUE(*slots[i]);
        // Anchored positions are measured within the parent, so star and slot can be compared only
        // if they share one.
        EXPECT_EQ((*stars[i])->transform().parent(), (*slots[i])->transform().parent());
        // The star has to start away from its slot, or the equality checked after the animation
        // would hold without any movement.
        EXPECT_NE((*stars[i])->transform().anchoredPosition(),
                  (*slots[i])->transform().anchoredPosition());
    }
    ASSERT_TRUE(win->Home);
    ASSERT_TRUE(win->Next);
    // The component's own links and the paths the game uses must lead to the same objects.
    EXPECT_EQ(win->Home.get(), At(*root, "Content/Image/Home"));
    EXPECT_EQ(win->Next.get(), At(*root, "Content/Image/Next"));
    EXPECT_FALSE(win->Home->activeSelf());
    EXPECT_FALSE(win->Next->activeSelf());

    // With no level around, one star is awarded: it lands on its slot with
    // a sparkle, and both buttons come up.
    Frames(150);
    // Compared exactly, without a tolerance: the star must end on the slot's position and not just
    // near it.
    EXPECT_EQ(win->ActualStar1->transform().anchoredPosition(),
              win->Star1->transform().anchoredPosition());
    EXPECT_TRUE(win->Home->activeSelf());
    EXPECT_TRUE(win->Next->activeSelf());
    EXPECT_TRUE(DataWarnings().empty()) << Joined(DataWarnings());
}

TEST_F(Popups, LevelListEntryHasItsLabelAndThreeHiddenStars) {
    // Opened straight under the screen rect with no list around it, so the width checked at the
    // end is the entry's own.
    Object* entry = Open("MainMenu/Level");
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->GetComponent<eng::Button>(), nullptr);
    EXPECT_NE(At(*entry, "Text")->GetComponent<eng::Text>(), nullptr);
    for (const char* star : {"Star1", "Star2", "Star3"}) {
        SCOPED_TRACE(star);
        ASSERT_NE(At(*entry, star), nullptr);
        EXPECT_FALSE(At(*entry, star)->activeSelf());
    }
    // 80 wide: with the list's 8 of spacing each entry takes 88.
    EXPECT_FLOAT_EQ(entry->transform().size().x, 80);
}

TEST_F(Popups, StarParticleIsATwinklingSparkle) {
    Object* o = Open("GameComplete/StarParticle");
    ASSERT_NE(o, nullptr);
    auto* image = o->GetComponent<eng::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite.name, "sparkle");
    // Looked up by its type name, which needs no header for the component.
    EXPECT_NE(o->GetComponent("Twinkle"), nullptr);
}

TEST_F(Popups, StartLevelScreenShowsTheFirstStakeBeforeAnyPress) {
    Object* root = Open("MainMenu/StartLevelScreen");
    ASSERT_NE(root, nullptr);
    auto* screen = root->GetComponent<game::StartLevelScreen>();
    ASSERT_NE(screen, nullptr);
    for (const auto* link : {&screen->Previous, &screen->Next, &screen->Play}) {
        ASSERT_TRUE(*link);
        // The link may be set and still lead to an object that cannot be pressed, so the Button is
        // checked too. On failure the message gives the object's path.
        EXPECT_NE((*link)->GetComponent<eng::Button>(), nullptr) << (*link)->path();
    }
    Frames(1);
    EXPECT_EQ(TextOf(screen->BetAmount.get()), "50");
    EXPECT_EQ(TextOf(screen->WinAmount.get()), "100");
    // rfind from position 0 can match only at the start, which makes this a prefix test. The level
    // number after it is left open.
    EXPECT_EQ(TextOf(screen->Header.get()).rfind("Level - ", 0), 0u);
    // The stake buttons rewrite both labels.
    screen->Next->GetComponent<eng::Button>()->Click();
    // The winnings are twice the stake at both steps: 50 gives 100, and after one press 100 gives
    // 200.
    EXPECT_EQ(TextOf(screen->BetAmount.get()), "100");
    EXPECT_EQ(TextOf(screen->WinAmount.get()), "200");
}

TEST_F(Popups, SettingsButtonsFanOutToTheirMarkersAndFoldBack) {
    Object* root = Open("GameComplete/SettingPanel");
    ASSERT_NE(root, nullptr);
    auto* s = root->GetComponent<game::SettingManager>();
    ASSERT_NE(s, nullptr);
    // The switch sprites are not all on show at once, so their names are checked against the files
    // and not by drawing them.
    for (const auto* sprite : {&s->SoundOn, &s->SoundOff, &s->MusicOn, &s->MusicOff})
        EXPECT_TRUE(fs::exists(kAssets / "sprites" / (sprite->name + ".svg"))) << sprite->name;

    struct Pair {
        Object* button;
        Object* marker;
    };
    // Asserted before the next line takes a reference through the link.
    ASSERT_TRUE(s->baseRectPosition);
    const eng::Transform& base = s->baseRectPosition->transform();
    std::vector<Pair> pairs = {{s->musicButton.get(), s->musicStopRect.get()},
                               {s->soundButton.get(), s->soundStopRect.get()},
                               {s->PrivacyButton.get(), s->PrivacyStopRect.get()},
                               {s->FBButton.get(), s->FBStopRect.get()}};
    for (const Pair& p : pairs) {
        ASSERT_NE(p.button, nullptr);
        ASSERT_NE(p.marker, nullptr);
        SCOPED_TRACE(p.button->name());
        EXPECT_NE(p.button->GetComponent<eng::Button>(), nullptr);
        // Button, marker and base share a parent, and button and marker also share anchors. That
        // makes their positions comparable below.
        EXPECT_EQ(p.marker->transform().parent(), p.button->transform().parent());
        EXPECT_EQ(base.parent(), p.button->transform().parent());
        EXPECT_EQ(p.marker->transform().anchorMin(), p.button->transform().anchorMin());
        EXPECT_EQ(p.marker->transform().anchorMax(), p.button->transform().anchorMax());
        // The folded state: the button lies on the base position, turned by half a circle. Opening
        // must undo both.
        EXPECT_EQ(p.button->transform().anchoredPosition(), base.anchoredPosition());
        EXPECT_FLOAT_EQ(p.button->transform().localRotation(), 180);
    }

    s->SettingButtonOpenAnim();
    Frames(60);
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.button->name());
        eng::Vec2 at = p.button->transform().anchoredPosition();
        // The marker is read by local position and the button by anchored position, so the
        // template has to be laid out such that the two agree.
        eng::Vec2 to = p.marker->transform().localPosition().xy();
        // The tolerance leaves room for rounding at the end of the animation.
        EXPECT_NEAR(at.x, to.x, 0.01);
        EXPECT_NEAR(at.y, to.y, 0.01);
        EXPECT_NEAR(p.button->transform().localRotation(), 0, 0.01);
    }

    // The switches are bound in the panel's own data.
    eng::Prefs::SetInt("Sound", 1);
    s->soundButton->GetComponent<eng::Button>()->Click();
    EXPECT_EQ(eng::Prefs::GetInt("Sound", -1), 0);
    s->musicButton->GetComponent<eng::Button>()->Click();
    EXPECT_EQ(eng::Prefs::GetInt("Music", -1), 0);

    // So is the close button: the buttons fold back and the panel goes.
    eng::Handle<Object> panel(root);
    Object* close = At(*root, "Content/CloseBtn");
    ASSERT_NE(close, nullptr);
    // The panel stays while its buttons fold back, so a second of frames is run before it is
    // looked for.
    close->GetComponent<eng::Button>()->Click();
    Frames(60);
    EXPECT_FALSE(panel);
    EXPECT_TRUE(DataWarnings().empty()) << Joined(DataWarnings());
}

}  // namespace
