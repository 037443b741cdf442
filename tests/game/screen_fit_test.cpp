// What the player reads at every supported window shape, with the test ads
// on: the banner keeps its band along the top edge, no label of the HUD or of
// a panel lies under it, every label fits its box, and the sky covers the
// whole view of both play scenes. Whole headless runs of the shipped game;
// each screen is drawn ("screenshot") before its dump, so the labels' drawn
// sizes are those of that frame.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"

namespace {

using namespace game_run;

struct Shape {
    int w, h;
};

std::string Name(const Shape& s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

struct Box {
    float x, y, w, h;  // centre and size
};

bool Overlap(const Box& a, const Box& b) {
    return std::abs(a.x - b.x) * 2 < a.w + b.w && std::abs(a.y - b.y) * 2 < a.h + b.h;
}

// The labels that show text now: their rect, and the size of the text as
// drawn, about the rect's centre.
struct Label {
    std::string path, text;
    Box rect, drawn;
};

std::vector<Label> Labels(const Json& dump) {
    std::vector<Label> out;
    for (const auto& [path, o] : AllObjects(dump)) {
        const Json* text = Comp(o, "Text");
        if (!text || !Active(o) || !o->contains("size") || (*text)["text"] == "") continue;
        const Json& size = (*o)["size"];
        const Json& pivot = (*o)["pivot"];
        float w = size[0], h = size[1];
        Box rect{(*o)["position"][0].get<float>() + (0.5f - pivot[0].get<float>()) * w,
                 (*o)["position"][1].get<float>() + (0.5f - pivot[1].get<float>()) * h, w, h};
        out.push_back({path,
                       (*text)["text"],
                       rect,
                       {rect.x, rect.y, (*text)["drawnSize"][0], (*text)["drawnSize"][1]}});
    }
    return out;
}

// Every screen of a run: the banner is there, nothing readable is under it,
// and every label fits its box.
void ExpectReadable(const Json& dump, const std::string& screen) {
    SCOPED_TRACE(screen);
    ASSERT_EQ(dump["ads"]["banner"], true) << "the test banner shows";
    ASSERT_TRUE(dump["ads"].contains("bannerRect"));
    const Json& r = dump["ads"]["bannerRect"];
    Box banner{r[0], r[1], r[2], r[3]};
    int drawn = 0;
    for (const Label& l : Labels(dump)) {
        if (l.drawn.w <= 0) continue;  // not drawn in the screenshot's frame
        ++drawn;
        Box text{l.rect.x, l.rect.y, std::min(l.drawn.w, l.rect.w), std::min(l.drawn.h, l.rect.h)};
        EXPECT_FALSE(Overlap(text, banner))
            << l.path << " '" << l.text << "' lies under the banner";
        // Half a unit for the rounding of the text's pixel size.
        EXPECT_LE(l.drawn.w, l.rect.w + 0.5f) << l.path << " '" << l.text << "' is too wide";
        EXPECT_LE(l.drawn.h, l.rect.h + 0.5f) << l.path << " '" << l.text << "' has too many lines";
    }
    EXPECT_GT(drawn, 0) << "the screen was drawn";
}

// Each screen: the script that opens it from the last, and its scene's run.
struct Screen {
    std::string name, open;
};

void PlayScreens(GameRun& run, const Shape& shape, const std::vector<Screen>& screens) {
    std::string s = "resize " + std::to_string(shape.w) + " " + std::to_string(shape.h) +
                    "\nads ready\nwait 1.5\n";
    for (const Screen& screen : screens)
        s += screen.open + "wait 1.2\nscreenshot @" + screen.name + "-png\ndump @" + screen.name +
             "\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    for (const Screen& screen : screens) ExpectReadable(run.Dump(screen.name), screen.name);
}

class EveryShape : public testing::TestWithParam<Shape> {};

TEST_P(EveryShape, MenuAndItsPanelsKeepClearOfTheBannerAndFit) {
    GameRun run("0");
    PlayScreens(run, GetParam(),
                {{"menu", ""},
                 {"wheel", "click Canvas/Menu/DailyBonusButton\n"},
                 {"coins", "back\nclick Canvas/Menu/CoinsVideoButton\n"},
                 {"list", "back\nclick Canvas/Menu/LevelsButton\n"},
                 {"settings", "back\nclick Canvas/Menu/SettingsButton\n"},
                 {"more", "back\nframes 1\nclick Canvas/Menu/MoreAppsButton\n"},
                 {"quit", "back\nframes 1\nback\n"},
                 {"help", "click Confirmation/Content/Image/No\nclick Canvas/Menu/PlayButton\n"}});
}

TEST_P(EveryShape, LevelHudAndQuestionKeepClearOfTheBannerAndFit) {
    GameRun run("1");
    PlayScreens(run, GetParam(), {{"level", ""}, {"question", "back\n"}});
}

TEST_P(EveryShape, ScoreHudAndResultKeepClearOfTheBannerAndFit) {
    GameRun run("Score");
    PlayScreens(run, GetParam(), {{"score", ""}, {"result", "wait 20\n"}});
}

// The sky of both play scenes is scaled to cover the whole view.
TEST_P(EveryShape, TheSkyCoversTheViewInBothPlayScenes) {
    const Shape shape = GetParam();
    const float aspect = static_cast<float>(shape.w) / static_cast<float>(shape.h);
    // The camera shows 10 units of height, more on screens narrower than 16:9.
    const float viewH = 10 * std::max(1.0f, (16.0f / 9.0f) / aspect), viewW = viewH * aspect;
    for (const char* scene : {"1", "Score"}) {
        SCOPED_TRACE(scene);
        GameRun run(scene);
        ASSERT_EQ(run.Play("resize " + std::to_string(shape.w) + " " + std::to_string(shape.h) +
                           "\nframes 2\n"),
                  app::kExitOk)
            << run.errors();
        const Json& end = run.Dump("end");
        const Json* sky = Obj(end, "Main Camera/Sky");
        const Json* cover = Comp(sky, "CameraCover");
        ASSERT_NE(cover, nullptr) << "the sky follows the window's shape";
        const Json& size = (*Comp(sky, "SpriteRenderer"))["size"];
        float k = (*cover)["scale"];
        EXPECT_GE(size[0].get<float>() * k, viewW - 1e-3f);
        EXPECT_GE(size[1].get<float>() * k, viewH - 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, EveryShape,
                         testing::Values(Shape{1280, 720}, Shape{1280, 800}, Shape{1560, 720},
                                         Shape{1000, 720}),
                         [](const auto& p) { return Name(p.param); });

}  // namespace
