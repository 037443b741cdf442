// Every text on every screen is readable against what lies behind it: a
// contrast ratio of at least 4.5:1, or 3:1 for text drawn 24 pixels high or
// more, measured on the frames of whole headless runs with the test ads on,
// at 16:9 and 16:10. A failing text is named with its screen, its path and
// its measured ratio.
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/picture.h"

namespace {

using namespace game_run;

// Both are the first number of a ratio to one. A text's drawn height alone picks between them: 23
// pixels needs 4.5, 24 needs 3.
constexpr double kNormalText = 4.5, kLargeText = 3.0;
constexpr int kLargePixels = 24;

constexpr std::string_view kBallArrives = "wait 0.6\n";
constexpr std::string_view kThrowAtPot =
    "wpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\nwmove -6.927 -2.277\nframes 3\n"
    "release\n";
// Pulls further down than the throw at the pot. The run that is to be lost uses it three times.
constexpr std::string_view kThrowFar =
    "wpress -6 -1.82\nframes 1\nwmove -6.85 -2.634\nframes 2\nrelease\n";

// The name serves as the file name of the drawn map and as the label in a failure, so it must be
// unique within one call of Measure. The open lines run from wherever the previous screen left the
// game and must end in a newline, since more script is appended straight after them.
struct Screen {
    std::string name, open;
};

struct Failure {
    std::string screen, path, text;
    double ratio, needed;
};

std::string Describe(const std::vector<Failure>& fs) {
    std::ostringstream out;
    for (const Failure& f : fs)
        out << "  " << f.screen << ": " << f.path << " \"" << f.text << "\" " << f.ratio
            << ":1 (needs " << f.needed << ":1)\n";
    return out.str();
}

// Whether something drawn after the text covers its whole box (the dimmed
// screen under a panel, the panel itself): it is then not read on this
// screen. The top layers (the banner, the focus ring) do not count.
bool CoveredLater(const Json& drawn, std::size_t i) {
    // The list is taken in drawing order, so only entries after the text can hide it. Each rect is
    // x, y, width, height.
    const Json& r = drawn[i]["rect"];
    int x0 = r[0], y0 = r[1], x1 = x0 + r[2].get<int>(), y1 = y0 + r[3].get<int>();
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
        const Json& d = drawn[j];
        if (d["type"] == "TopLayer" || d["type"] == "Text") continue;
        const Json& c = d["rect"];
        // One element must cover the whole box by itself, and touching edges count. A text at 100,
        // 50 sized 200 by 30 ends at 300, 80: a panel from 0, 0 to 1280, 720 hides it, one
        // starting at x 101 does not.
        if (c[0] <= x0 && c[1] <= y0 && c[0].get<int>() + c[2].get<int>() >= x1 &&
            c[1].get<int>() + c[3].get<int>() >= y1)
            return true;
    }
    return false;
}

// Plays the screens one after another and measures every text drawn on each.
std::vector<Failure> Measure(GameRun& run, int w, int h, const std::vector<Screen>& screens,
                             int* measured = nullptr) {
    std::string s = "resize " + std::to_string(w) + " " + std::to_string(h) + "\nads ready\n";
    // All screens go into one script and one run. The extra 1.2 seconds pass before every picture,
    // so they add to the waits in the open lines.
    for (const Screen& screen : screens)
        s += screen.open + "wait 1.2\ndrawmap @" + screen.name + "\n";
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed
    // run the loop below still names each screen that has no picture.
    EXPECT_EQ(run.Play(s), app::kExitOk) << run.errors();
    std::vector<Failure> out;
    int n = 0;
    for (const Screen& screen : screens) {
        // The base already ends in .json, so the screen "menu" is read from menu.json.png,
        // menu.json.bare.png (the frame without its texts) and menu.json.json (the list of what
        // was drawn).
        const std::string base = (run.folder() / (screen.name + ".json")).string();
        picture::Image with = picture::Load(base + ".png"),
                       bare = picture::Load(base + ".bare.png");
        std::ifstream in(base + ".json");
        // A missing screen fails the test but does not stop the others from being measured.
        if (with.empty() || bare.empty() || !in) {
            ADD_FAILURE() << screen.name << " was not drawn";
            continue;
        }
        Json map = Json::parse(in);
        const Json& drawn = map["drawn"];
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const Json& d = drawn[i];
            if (d["type"] != "Text" || CoveredLater(drawn, i)) continue;
            const std::string text = d["text"];
            // An empty text, or one of only spaces and newlines, has no strokes to measure.
            if (text.find_first_not_of(" \n") == std::string::npos) continue;
            picture::Region r{d["rect"][0], d["rect"][1], d["rect"][2], d["rect"][3]};
            const double needed = d["pixels"].get<int>() >= kLargePixels ? kLargeText : kNormalText;
            const double ratio = picture::TextContrast(with, bare, r);
            // Counted only after the skips above, so the total is of texts really measured,
            // passing or not.
            ++n;
            if (ratio < needed) out.push_back({screen.name, d["path"], text, ratio, needed});
        }
    }
    if (measured) *measured = n;
    return out;
}

struct Shape {
    int w, h;
};

class EveryText : public testing::TestWithParam<Shape> {};

// The order of the screens matters: each one's lines first leave the screen before it. "back"
// closes a panel before the next button is clicked, "quit" goes back twice, and "help" answers No
// to that question before it presses Play.
TEST_P(EveryText, OnTheMenuAndItsPanelsIsReadable) {
    GameRun run("0");
    int n = 0;
    auto fails = Measure(run, GetParam().w, GetParam().h,
                         {{"menu", "wait 1.5\n"},
                          {"wheel", "click Canvas/Menu/DailyBonusButton\n"},
                          {"coins", "back\nclick Canvas/Menu/CoinsVideoButton\n"},
                          {"list", "back\nclick Canvas/Menu/LevelsButton\n"},
                          {"settings", "back\nclick Canvas/Menu/SettingsButton\n"},
                          {"more", "back\nframes 1\nclick Canvas/Menu/MoreAppsButton\n"},
                          {"quit", "back\nframes 1\nback\n"},
                          {"help",
                           "click Confirmation/Content/Image/No\nclick "
                           "Canvas/Menu/PlayButton\n"}},
                         &n);
    // With no texts found the list of failures would be empty and the test would pass, so at least
    // 21 must have been measured over the eight screens.
    EXPECT_GT(n, 20) << "the texts were found";
    EXPECT_TRUE(fails.empty()) << "texts below the contrast they need:\n" << Describe(fails);
}

// Winning and losing need separate runs of the level. The aiming picture is taken with the button
// still held, which is why the next screen's lines begin with a release.
TEST_P(EveryText, InALevelAndItsPopUpsIsReadable) {
    GameRun won("1"), lost("1");
    auto fails = Measure(won, GetParam().w, GetParam().h,
                         {{"start", "wait 0.6\n"},
                          {"aiming", "wpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\n"},
                          {"question", "release\nwait 0.5\nback\n"},
                          {"won", "click Confirmation/Content/Image/No\nwait 0.5\n" +
                                      std::string(kThrowAtPot) + "wait 6\n"}});
    // The three throws sit in one screen's lines, so a picture is taken only after the last of
    // them.
    auto more = Measure(
        lost, GetParam().w, GetParam().h,
        {{"lost", std::string(kBallArrives) + std::string(kThrowFar) + "wait 5\n" +
                      std::string(kThrowFar) + "wait 5\n" + std::string(kThrowFar) + "wait 6\n"}});
    fails.insert(fails.end(), more.begin(), more.end());
    EXPECT_TRUE(fails.empty()) << "texts below the contrast they need:\n" << Describe(fails);
}

TEST_P(EveryText, InScoreModeAndItsResultIsReadable) {
    GameRun run("Score");
    auto fails = Measure(run, GetParam().w, GetParam().h,
                         {{"score", "wait 1\n"}, {"urgent", "wait 15\n"}, {"result", "wait 6\n"}});
    EXPECT_TRUE(fails.empty()) << "texts below the contrast they need:\n" << Describe(fails);
}

TEST_P(EveryText, InTheWorkshopIsReadable) {
    GameRun run("Workshop");
    auto fails = Measure(run, GetParam().w, GetParam().h,
                         {{"workshop", "wait 1\n"},
                          {"pieces",
                           "call Workshop.Place \"pot 4 -3.55\"\ncall Workshop.Place "
                           "\"wall 2 -2\"\n"}});
    EXPECT_TRUE(fails.empty()) << "texts below the contrast they need:\n" << Describe(fails);
}

INSTANTIATE_TEST_SUITE_P(Shapes, EveryText, testing::Values(Shape{1280, 720}, Shape{1280, 800}),
                         [](const auto& p) {
                             // Gives names such as 1280x720, since a test name may hold only
                             // letters, digits and underscores.
                             return std::to_string(p.param.w) + "x" + std::to_string(p.param.h);
                         });

// The measure finds a text that cannot be read: the level's goal line made
// pale grey over the sky.
TEST(TextContrast, APaleTextOnTheSkyIsNamed) {
    // The scene is edited in a temporary copy, so the shipped assets stay as they are. The folder
    // is declared before the run and so outlives it.
    TempFolder assets;
    fs::copy(kAssets, assets.path(), fs::copy_options::recursive);
    fs::path scene = assets.path() / "scenes/Level.json";
    Json j = Json::parse(ReadAll(scene));
    bool changed = false;
    // A std::function, because the lambda has to call itself by name. The same walk takes the
    // file's root, through "objects", and every nested object, through "children".
    std::function<void(Json&)> walk = [&](Json& o) {
        if (o.contains("components"))
            for (Json& c : o["components"])
                if (c["type"] == "Text" && c.value("text", "").starts_with("Touch the ball")) {
                    c["color"] = "#b8c4cc";
                    changed = true;
                }
        if (o.contains("children"))
            for (Json& ch : o["children"]) walk(ch);
        if (o.contains("objects"))
            for (Json& ch : o["objects"]) walk(ch);
    };
    walk(j);
    // Without this check a reworded goal line would leave the scene unedited, and the test would
    // fail later with a less clear message.
    ASSERT_TRUE(changed) << "the goal line was found";
    // The stream is a temporary that closes at the end of this statement, so the file is fully
    // written before the game loads it.
    std::ofstream(scene) << j.dump(1);
    GameRun run("1");
    run.assets = assets.path().string();
    auto fails = Measure(run, 1280, 720, {{"start", "wait 0.6\n"}});
    // Exactly one failure shows both that the pale line is caught and that the screen's other
    // texts still pass. It also guards the indexing below.
    ASSERT_EQ(fails.size(), 1u) << Describe(fails);
    EXPECT_TRUE(fails[0].path.ends_with("Result/Text")) << Describe(fails);
    // Below 3, the text would fail even by the easier limit for large text.
    EXPECT_LT(fails[0].ratio, 3.0);
}

}  // namespace
