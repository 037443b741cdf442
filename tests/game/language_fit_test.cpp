// Every screen in every language, and in the pseudo-language whose texts are
// all longer, at 16:9 and 16:10 with the test ads on: every label's text
// fits its box (drawn smaller where it had to be, never past the box), no
// two texts meet, and no character lacks a glyph. Whole headless runs of the
// shipped game; each screen is drawn ("screenshot") before its dump.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/workshop/workshop.h"
#include "tests/support/game_run.h"

namespace {

using namespace game_run;

struct Box {
    float x0, y0, x1, y1;
    // Overlapping by more than half a unit (the rounding of pixels).
    bool Meets(const Box& o) const {
        return x0 + 0.5f < o.x1 && o.x0 + 0.5f < x1 && y0 + 0.5f < o.y1 && o.y0 + 0.5f < y1;
    }
    bool Inside(const Box& o) const {
        return x0 >= o.x0 - 0.5f && x1 <= o.x1 + 0.5f && y0 >= o.y0 - 0.5f && y1 <= o.y1 + 0.5f;
    }
};

struct Label {
    std::string path, shown;
    Box rect, drawn, ink;  // the rect, the block of lines, the lit pixels
    float scale = 1;
    bool covered = false;  // under a pop-up's dim
};

// The block of text as drawn inside its rect, placed by the label's
// alignment.
std::vector<Label> Labels(const Json& dump) {
    static const std::vector<std::string> kAnchors = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                      "LowerLeft",  "LowerCenter",  "LowerRight"};
    std::vector<Label> out;
    const auto objects = AllObjects(dump);
    std::map<std::string, const Json*> byPath;
    for (const auto& [path, o] : objects) byPath[path] = o;
    // A pop-up's dim: a see-through dark image over the whole screen. What
    // is drawn before it, outside it, lies under it.
    float largest = 0;
    for (const auto& [path, o] : objects)
        if (Comp(o, "Image") && o->contains("size"))
            largest =
                std::max(largest, (*o)["size"][0].get<float>() * (*o)["size"][1].get<float>());
    std::vector<std::pair<std::size_t, std::string>> dims;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Json* o = objects[i].second;
        const Json* image = Comp(o, "Image");
        if (!image || !Active(o) || !o->contains("size")) continue;
        float a = (*image)["color"][3],
              area = (*o)["size"][0].get<float>() * (*o)["size"][1].get<float>();
        if (a > 0.2f && a < 1 && area >= 0.8f * largest)
            dims.emplace_back(i, objects[i].first + "/");
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& [path, o] = objects[i];
        const Json* text = Comp(o, "Text");
        if (!text || !Active(o) || !o->contains("size") || (*text)["text"] == "") continue;
        const Json& size = (*o)["size"];
        const Json& pivot = (*o)["pivot"];
        float w = size[0], h = size[1];
        float x0 = (*o)["position"][0].get<float>() - pivot[0].get<float>() * w;
        float y0 = (*o)["position"][1].get<float>() - pivot[1].get<float>() * h;
        float dw = (*text)["drawnSize"][0], dh = (*text)["drawnSize"][1];
        if (dw <= 0) continue;  // not drawn in the screenshot's frame
        auto at =
            std::find(kAnchors.begin(), kAnchors.end(), (*text)["alignment"].get<std::string>());
        int anchor = static_cast<int>(at - kAnchors.begin());
        int column = anchor % 3, row = anchor / 3;
        float dx = column == 0 ? x0 : column == 1 ? x0 + (w - dw) / 2 : x0 + w - dw;
        float dy = row == 0 ? y0 + h - dh : row == 1 ? y0 + (h - dh) / 2 : y0;
        const Json& k = (*text)["drawnInk"];
        const float px = (*o)["position"][0].get<float>(), py = (*o)["position"][1].get<float>();
        Box ink{px + k[0].get<float>(), py + k[1].get<float>(),
                px + k[0].get<float>() + k[2].get<float>(),
                py + k[1].get<float>() + k[3].get<float>()};
        bool covered = false;
        for (const auto& [index, dim] : dims)
            covered = covered || (index > i && !path.starts_with(dim));
        // A row scrolled partly out of a clipping list shows only what lies
        // inside the list; the rest of its letters are not drawn.
        for (std::size_t cut = path.rfind('/'); cut != std::string::npos && cut > 0;
             cut = path.rfind('/', cut - 1)) {
            const Json* view = byPath[path.substr(0, cut)];
            const Json* scroll = Comp(view, "ScrollRect");
            if (!scroll || !scroll->value("clip", true) || !view->contains("size")) continue;
            const Json& vs = (*view)["size"];
            const Json& vp = (*view)["pivot"];
            const float vx0 =
                (*view)["position"][0].get<float>() - vp[0].get<float>() * vs[0].get<float>();
            const float vy0 =
                (*view)["position"][1].get<float>() - vp[1].get<float>() * vs[1].get<float>();
            ink = {std::max(ink.x0, vx0), std::max(ink.y0, vy0),
                   std::min(ink.x1, vx0 + vs[0].get<float>()),
                   std::min(ink.y1, vy0 + vs[1].get<float>())};
        }
        if (ink.x1 <= ink.x0 || ink.y1 <= ink.y0) continue;  // scrolled out of sight
        out.push_back({path,
                       (*text)["shown"],
                       {x0, y0, x0 + w, y0 + h},
                       {dx, dy, dx + dw, dy + dh},
                       ink,
                       (*text)["drawnScale"],
                       covered});
    }
    return out;
}

std::vector<std::string> Faults(const Json& dump) {
    std::vector<std::string> faults;
    const std::vector<Label> labels = Labels(dump);
    // A letter outside the label's box is over whatever lies beside it, or
    // cut by a scroll view's edge.
    for (const Label& l : labels)
        if (!l.ink.Inside(l.rect))
            faults.push_back(l.path + " '" + l.shown + "' reaches past its box");
    // Two texts meet when their drawn blocks overlap, unless one label sits
    // inside the other's object. Texts under a pop-up's dim are not read.
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            const Label &a = labels[i], &b = labels[j];
            if (b.path.starts_with(a.path + "/") || a.path.starts_with(b.path + "/")) continue;
            if (a.covered || b.covered) continue;
            if (a.ink.Meets(b.ink))
                faults.push_back(a.path + " '" + a.shown + "' meets " + b.path + " '" + b.shown +
                                 "'");
        }
    return faults;
}

struct Case {
    std::string lang;
    int w, h;
};

std::string Name(const Case& c) {
    return c.lang + "_" + std::to_string(c.w) + "x" + std::to_string(c.h);
}

struct Screen {
    std::string name, open;
};

// Plays the screens in one run and checks each; the run's log must name no
// character that no font could draw.
void Check(const Case& c, const std::string& scene, const std::vector<Screen>& screens,
           const std::string& setup = "") {
    GameRun run(scene);
    run.lang = c.lang;
    std::string s = "resize " + std::to_string(c.w) + " " + std::to_string(c.h) + "\nads ready\n" +
                    setup + "wait 1.5\n";
    for (const Screen& screen : screens)
        s += screen.open + "wait 1.2\nscreenshot @" + screen.name + "-png\ndump @" + screen.name +
             "\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        const Json& dump = run.Dump(screen.name);
        EXPECT_EQ(dump["language"]["code"], c.lang == "qps" ? "qps" : c.lang);
        EXPECT_FALSE(Labels(dump).empty()) << "the screen was drawn";
        for (const std::string& f : Faults(dump)) ADD_FAILURE() << f;
    }
    const Json& end = run.Dump("end");
    for (const auto& line : end["log"])
        EXPECT_EQ(line.get<std::string>().find("no font has a glyph"), std::string::npos) << line;
}

class EveryLanguage : public testing::TestWithParam<Case> {};

TEST_P(EveryLanguage, TheMenuAndItsPanelsFit) {
    Check(GetParam(), "0",
          {{"menu", ""},
           {"wheel", "click Canvas/Menu/DailyBonusButton\n"},
           {"coins", "back\nclick Canvas/Menu/CoinsVideoButton\n"},
           {"list", "back\nclick Canvas/Menu/LevelsButton\n"},
           {"settings", "back\nclick Canvas/Menu/SettingsButton\n"},
           {"more", "back\nframes 1\nclick Canvas/Menu/MoreAppsButton\n"},
           {"quit", "back\nframes 1\nback\n"},
           {"help", "click Confirmation/Content/Image/No\nclick Canvas/Menu/PlayButton\n"}});
}

TEST_P(EveryLanguage, ALevelAndItsPopUpsFit) {
    // Three balls thrown straight up lose the level.
    const std::string throwUp =
        "pad axis lefty 1\nframes 3\npad button a down\npad axis lefty 0\npad button a up\n"
        "wait 5\n";
    Check(GetParam(), "1",
          {{"level", ""},
           {"question", "back\n"},
           {"lost", "back\nframes 2\n" + throwUp + throwUp + throwUp}});
    // The first ball bursts level 1's pot.
    Check(GetParam(), "1",
          {{"won",
            "wpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\nwmove -6.927 -2.277\n"
            "frames 3\nrelease\nwait 2.5\n"}},
          "wait 0.6\n");
}

TEST_P(EveryLanguage, ScoreModeAndItsResultFit) {
    Check(GetParam(), "Score", {{"score", ""}, {"result", "wait 20\n"}});
}

TEST_P(EveryLanguage, TheWorkshopAndMyLevelsFit) {
    // Past a page of levels My levels shows where it is and the ways to the
    // pages before and after; the middle one of three has both.
    std::string many = "call Workshop.CloseMyLevels\n";
    for (int i = 1; i <= 2 * game::workshop::kLevelsPerPage; ++i)
        many += "call Workshop.SaveAs L" + std::to_string(i) + "\n";
    Check(GetParam(), "Workshop",
          {{"workshop", ""},
           {"mylevels",
            "call Workshop.Place \"pot 4 -3.55\"\ncall Workshop.SaveAs Hut\n"
            "call Workshop.ShowMyLevels\n"},
           {"mylevelspages", many + "call Workshop.ShowMyLevels\ncall Workshop.NextLevelsPage\n"}});
}

std::vector<Case> Cases() {
    std::vector<Case> out;
    for (const char* lang :
         {"en", "es", "pt_BR", "fr", "de", "it", "ru", "tr", "ja", "ko", "zh_CN", "ar", "qps"})
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{1280, 800}})
            out.push_back({lang, w, h});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryLanguage, testing::ValuesIn(Cases()),
                         [](const auto& p) { return Name(p.param); });

}  // namespace
