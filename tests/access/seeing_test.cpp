// What players with other eyes see, measured on the game's own pictures:
// every marked thing (the target, the countdown's last seconds, a won star,
// the focused button) stays told apart from its unmarked twin through each
// common colour-vision deficiency and in greyscale; every text on every
// screen stands out from what lies behind it. The pictures come from whole
// headless runs ("drawmap" writes the frame, the frame without its texts and
// where each thing was drawn).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/picture.h"

namespace {

using namespace game_run;
using picture::Image;
using picture::Region;

// Mean CIEDE2000 over a region at which a marked thing reads as other than
// its twin at a glance: about three times the difference two patches side
// by side need to be told apart at all.
constexpr double kTellApart = 7.0;

constexpr std::string_view kBallArrives = "wait 0.6\n";
// Bursts level 1's pot at (4, -3.55).
constexpr std::string_view kThrowAtPot =
    "wpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\nwmove -6.927 -2.277\nframes 3\n"
    "release\n";

// A frame drawn by "drawmap @NAME": the picture and what was drawn where.
struct Map {
    Image frame;
    Json drawn;

    // The pixel bounds of the first element drawn at a path ending in `path`.
    const Json* Find(std::string_view path, std::string_view type = "") const {
        for (const Json& d : drawn["drawn"]) {
            const std::string p = d["path"];
            if ((p == path || (p.ends_with(path) && p[p.size() - path.size() - 1] == '/')) &&
                (type.empty() || d["type"] == type))
                return &d;
        }
        return nullptr;
    }
};

Map ReadMap(const GameRun& run, const std::string& name) {
    const fs::path base = run.folder() / (name + ".json");
    Map m;
    m.frame = picture::Load(base.string() + ".png");
    std::ifstream in(base.string() + ".json");
    if (in) m.drawn = Json::parse(in);
    return m;
}

Region RectOf(const Json& d) {
    return {d["rect"][0], d["rect"][1], d["rect"][2], d["rect"][3]};
}

// The region of `size` centred on an element's bounds.
Region Around(const Json& d, int w, int h) {
    Region r = RectOf(d);
    return {r.x + r.w / 2 - w / 2, r.y + r.h / 2 - h / 2, w, h};
}

// The mean difference between two regions in each view.
std::vector<std::pair<std::string, double>> Differences(const Image& a, Region ra, const Image& b,
                                                        Region rb) {
    std::vector<std::pair<std::string, double>> out;
    for (const picture::View& v : picture::Views())
        out.emplace_back(
            v.name, picture::MeanDifference(picture::Apply(v, a), ra, picture::Apply(v, b), rb));
    return out;
}

// ============================================================================
// The measure itself, on patches whose answer is known.
// ============================================================================

Image Patch(int w, int h, picture::Rgb fill) {
    Image img;
    img.w = w;
    img.h = h;
    img.px.assign(static_cast<std::size_t>(w * h), fill);
    return img;
}

// A ring of another colour drawn on a patch: a mark by shape.
Image Ringed(Image img, picture::Rgb ink) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            double d = std::hypot(x - img.w / 2.0, y - img.h / 2.0);
            if (std::abs(d - img.w * 0.4) < img.w * 0.07) img.at(x, y) = ink;
        }
    return img;
}

struct MeasureCase {
    const char* name;
    std::function<Image()> marked, twin;
    // Views where the two must fail to be told apart, and where they must
    // be told apart (the rest are not asked).
    std::vector<std::string> blind, seen;
};

TEST(ColourMeasure, TellsAMarkByShapeFromAMarkByColourAlone) {
    // A red and a green on one line of confusion of deuteranopia: the
    // colour-only mark a deuteranope cannot see.
    const picture::Rgb red{0.55, 0.08, 0.05}, green{0.0016, 0.3096, 0.0331};
    const std::vector<std::string> all = {"normal", "protanopia", "deuteranopia", "tritanopia",
                                          "greyscale"};
    const picture::Rgb clay{0.5, 0.2, 0.08}, white{1, 1, 1};
    const std::vector<MeasureCase> cases = {
        {"red against green",
         [&] { return Patch(60, 60, red); },
         [&] { return Patch(60, 60, green); },
         {"deuteranopia"},
         {"normal"}},
        {"a white ring",
         [&] { return Ringed(Patch(60, 60, clay), white); },
         [&] { return Patch(60, 60, clay); },
         {},
         all},
        {"the same twice",
         [&] { return Patch(60, 60, clay); },
         [&] { return Patch(60, 60, clay); },
         all,
         {}},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Image a = c.marked(), b = c.twin();
        for (const auto& [view, d] : Differences(a, {0, 0, a.w, a.h}, b, {0, 0, b.w, b.h})) {
            if (std::find(c.blind.begin(), c.blind.end(), view) != c.blind.end()) {
                EXPECT_LT(d, kTellApart) << view;
            }
            if (std::find(c.seen.begin(), c.seen.end(), view) != c.seen.end()) {
                EXPECT_GE(d, kTellApart) << view;
            }
        }
    }
}

TEST(ColourMeasure, KnownDifferences) {
    // Reference pairs from Sharma, Wu and Dalal's CIEDE2000 test data.
    struct Pair {
        picture::Lab a, b;
        double want;
    };
    const std::vector<Pair> pairs = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
        {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    };
    for (const Pair& p : pairs) EXPECT_NEAR(picture::DeltaE2000(p.a, p.b), p.want, 1e-3);
}

// ============================================================================
// The game's marked things, through every view.
// ============================================================================

// A copy of the shipped assets with level 1 made of two pots ("Pot" near,
// "FarPot" far); `change` edits the copy further.
struct TwoPotAssets {
    TempFolder dir;
    explicit TwoPotAssets(const std::function<void(const fs::path&)>& change = {}) {
        fs::copy(kAssets, dir.path(), fs::copy_options::recursive);
        fs::copy_file(std::string(PLONK_TEST_DATA) + "/TwoPots.json",
                      dir.path() / "templates/Levels/Level1.json",
                      fs::copy_options::overwrite_existing);
        if (change) change(dir.path());
    }
};

struct Marked {
    double worst;
    std::string view;
};

// The smallest difference over the views between the target pot and the
// other pot, seed 3 (the far pot glows) and motion reduced (no pulse).
Marked TargetAgainstTwin(const std::string& assets, const std::string& shots) {
    GameRun run;
    run.assets = assets;
    run.seed = 3;
    run.reduceMotion = true;
    std::string s = std::string(kBallArrives) +
                    "wpress -6 -1.82\nframes 1\nrelease\nwait 0.5\ndrawmap @target\n";
    EXPECT_EQ(run.Play(s), app::kExitOk) << run.errors();
    Map m = ReadMap(run, "target");
    const Json* far = m.Find("PigPanel/FarPot", "Image");
    const Json* near = m.Find("PigPanel/Pot", "Image");
    if (!far || !near || m.frame.empty()) {
        ADD_FAILURE() << "the two pots were not drawn";
        return {0, "none"};
    }
    int side = static_cast<int>(
        std::max((*far)["rect"][2].get<int>(), (*near)["rect"][2].get<int>()) * 1.7);
    Region a = Around(*far, side, side), b = Around(*near, side, side);
    Marked worst{1e9, ""};
    for (const auto& [view, d] : Differences(m.frame, a, m.frame, b)) {
        testing::Test::RecordProperty(view, std::to_string(d));
        if (d < worst.worst) worst = {d, view};
        if (!shots.empty()) {
            for (const picture::View& v : picture::Views())
                if (v.name == view)
                    picture::Save(picture::Apply(v, m.frame), shots + "-" + view + ".png");
        }
    }
    return worst;
}

TEST(NotByColourAlone, TheTargetPotIsToldApartInEveryViewWithoutItsPulse) {
    TwoPotAssets assets;
    const char* shots = std::getenv("PLONK_VIEW_SHOTS");  // where to keep the views, to look at
    Marked m = TargetAgainstTwin(assets.dir.path().string(), shots ? std::string(shots) : "");
    EXPECT_GE(m.worst, kTellApart) << "the target looks like its twin in " << m.view;
}

TEST(NotByColourAlone, ATargetMarkedByItsColourAloneIsCaught) {
    // The glowing picture recoloured from the plain pot, hue only, and no
    // mark: what a colour-only highlight would look like.
    TwoPotAssets assets([](const fs::path& dir) {
        std::string pot = ReadAll(dir / "sprites/pot.svg");
        for (auto [from, to] :
             std::vector<std::pair<std::string, std::string>>{{"#ec8f55", "#7fa84a"},
                                                              {"#c65f2e", "#5c8a2a"},
                                                              {"#e07c45", "#6f9a3c"},
                                                              {"#a9542a", "#4f7a24"}})
            for (std::size_t at; (at = pot.find(from)) != std::string::npos;)
                pot.replace(at, from.size(), to);
        std::ofstream(dir / "sprites/pot_highlight.svg") << pot;
        std::ofstream(dir / "sprites/target_mark.svg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\"/>\n";
    });
    Marked m = TargetAgainstTwin(assets.dir.path().string(), "");
    EXPECT_LT(m.worst, kTellApart) << "a colour-only mark must fail the measure (" << m.view << ")";
}

// One marked thing and its twin: two elements of one frame, or one element
// at two moments.
struct ThingCase {
    const char* name;
    std::string scene;
    std::string script;  // draws maps named "marked" and "twin" (or only "marked")
    std::string markedPath, twinPath;
    int pad;  // pixels round the element's bounds that belong to it (a ring outside)
};

void PrintTo(const ThingCase& c, std::ostream* os) {
    *os << c.name;
}

class MarkedThings : public testing::TestWithParam<ThingCase> {};

TEST_P(MarkedThings, AreToldApartFromTheirTwinInEveryView) {
    const ThingCase& c = GetParam();
    TempFolder assets;
    fs::copy(kAssets, assets.path(), fs::copy_options::recursive);
    // Two balls: a win with the first leaves two stars won, the third empty.
    {
        fs::path level = assets.path() / "templates/Levels/Level1.json";
        std::string text = ReadAll(level);
        Json j = Json::parse(text);
        for (Json& comp : j["components"])
            if (comp["type"] == "LevelReader") comp["NoOfChance"] = 2;
        std::ofstream(level) << j.dump(1);
    }
    GameRun run(c.scene);
    run.assets = assets.path().string();
    ASSERT_EQ(run.Play(c.script), app::kExitOk) << run.errors();
    Map marked = ReadMap(run, "marked");
    Map twin = fs::exists(run.folder() / "twin.json.json") ? ReadMap(run, "twin") : marked;
    const Json* a = marked.Find(c.markedPath);
    const Json* b = twin.Find(c.twinPath);
    ASSERT_NE(a, nullptr) << c.markedPath << " was not drawn";
    ASSERT_NE(b, nullptr) << c.twinPath << " was not drawn";
    Region ra = RectOf(*a);
    int w = ra.w + 2 * c.pad, h = ra.h + 2 * c.pad;
    for (const auto& [view, d] :
         Differences(marked.frame, Around(*a, w, h), twin.frame, Around(*b, w, h))) {
        RecordProperty(view, std::to_string(d));
        EXPECT_GE(d, kTellApart) << view;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Things, MarkedThings,
    testing::Values(
        // The countdown's last seconds against the same stretch of bar early on.
        ThingCase{"Countdown", "Score", "wait 2\ndrawmap @twin\nwait 15\ndrawmap @marked\n",
                  "HUD/Timer/Fill", "HUD/Timer/Fill", 0},
        // A won star against the empty star of the same row.
        ThingCase{
            "Stars", "1",
            std::string(kBallArrives) + std::string(kThrowAtPot) + "wait 6\ndrawmap @marked\n",
            "Stars/Star2", "Stars/Star3", 0},
        // The focused button against itself without the focus.
        ThingCase{"FocusRing", "0",
                  "wait 1.5\ndrawmap @twin\nkey Tab down\nframes 1\nkey Tab up\nwait "
                  "0.5\ndrawmap @marked\n",
                  "Menu/PlayButton", "Menu/PlayButton", 9}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
