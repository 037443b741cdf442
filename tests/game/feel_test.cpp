// How a throw feels, read from whole headless runs of the shipped game: the
// last shot's trail, the shake of the picture and the shards on a burst, the
// player's wish for reduced motion, and the coin label's count-up. (Score mode's "+1" and urgent
// countdown are with the other score-mode tests.)
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"

namespace {

using namespace game_run;

// The ball arrives at the wait point (-6, -1.82) about 0.55 s after it is made.
constexpr std::string_view kBallArrives = "wait 0.6\n";
// A full pull at 45 degrees: high over level 1's pot, landing far right.
constexpr std::string_view kThrowFar =
    "wpress -6 -1.82\nframes 1\nwmove -6.85 -2.634\nframes 2\nrelease\n";
// Bursts level 1's pot at (4, -3.55).
constexpr std::string_view kThrowAtPot =
    "wpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\nwmove -6.927 -2.277\nframes 3\n"
    "release\n";

struct Dot {
    float x, y, size, alpha;
};

std::vector<Dot> TrailDots(const Json& dump) {
    std::vector<Dot> out;
    const Json* trail = Obj(dump, "ShotTrail");
    if (!trail) return out;
    for (const Json& d : (*trail)["children"]) {
        const Json* r = Comp(&d, "SpriteRenderer");
        if (!r) continue;
        out.push_back({d["position"][0], d["position"][1], (*r)["size"][0], (*r)["color"][3]});
    }
    return out;
}

// ============================================================================
// The last shot's trail, in both play scenes.
// ============================================================================

class ShotTrailIn : public ::testing::TestWithParam<const char*> {};

TEST_P(ShotTrailIn, TheLastShotStaysDrawnAsDotsUntilTheNextBallFlies) {
    GameRun run(GetParam());
    std::string s = "frames 1\ndump @start\n" + std::string(kBallArrives) + std::string(kThrowFar) +
                    "wait 0.9\ndump @flown\nwait 4\ndump @waiting\n";
    s += std::string(kThrowFar) + "frames 2\ndump @again\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    EXPECT_TRUE(TrailDots(run.Dump("start")).empty()) << "a scene starts with no trail";

    const std::vector<Dot> flown = TrailDots(run.Dump("flown"));
    ASSERT_GE(flown.size(), 12u) << "a dot every few hundredths of a second of flight";
    EXPECT_NEAR(flown.front().x, -6, 1.0) << "from where the ball left";
    for (std::size_t i = 1; i < flown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(flown[i].x, flown[i - 1].x) << "along the flight, in order";
        EXPECT_GT(flown[i].size, flown[i - 1].size) << "older dots are smaller";
        EXPECT_GT(flown[i].alpha, flown[i - 1].alpha) << "and fainter";
        EXPECT_LT(std::hypot(flown[i].x - flown[i - 1].x, flown[i].y - flown[i - 1].y), 1.5f)
            << "close enough to read as a path";
    }
    // The four aim dots are the slingshot's own, hidden after the throw.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(Active(Obj(run.Dump("flown"), "Dots/Dot" + std::to_string(i))));

    const std::vector<Dot> waiting = TrailDots(run.Dump("waiting"));
    ASSERT_GE(waiting.size(), flown.size()) << "the trail stays while the next ball comes";
    EXPECT_EQ(waiting.front().x, flown.front().x);

    const std::vector<Dot> again = TrailDots(run.Dump("again"));
    ASSERT_FALSE(again.empty());
    EXPECT_LT(again.size(), 4u) << "the next ball's flight starts a new trail";
    EXPECT_LT(again.back().x, -4);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShotTrailIn, ::testing::Values("1", "Score"));

// ============================================================================
// The sling tells, while pulling, whether a release will throw.
// ============================================================================

// The band centre; a pull point `d` from it, 10 degrees below the line back.
constexpr float kCentreX = -6, kCentreY = -1.784f;
std::string PullTo(float d) {
    const float a = 10 * 3.14159265f / 180;
    return "wmove " + std::to_string(kCentreX - d * std::cos(a)) + " " +
           std::to_string(kCentreY - d * std::sin(a)) + "\nframes 2\n";
}

struct Pull {
    std::string name;
    std::vector<float> path;          // the pull's distances from the centre, in turn
    bool throws;                      // a release at the last one throws
    std::vector<std::string> creaks;  // the creaks heard on the way, in order
};

void PrintTo(const Pull& p, std::ostream* os) {
    *os << p.name;
}

std::vector<std::string> ClipsLike(const Json& dump, std::string_view prefix) {
    std::vector<std::string> out;
    for (const Json& c : dump["cues"])
        if (c["clip"].get<std::string>().starts_with(prefix)) out.push_back(c["clip"]);
    return out;
}

struct SlingIn : ::testing::TestWithParam<std::tuple<const char*, Pull>> {};

TEST_P(SlingIn, ShowsWhetherAReleaseWillThrow) {
    const auto& [scene, pull] = GetParam();
    GameRun run(scene);
    std::string s = std::string(kBallArrives) + "wait 0.9\ndump @rest\nwpress -6 -1.82\nframes 1\n";
    for (float d : pull.path) s += PullTo(d);
    s += "dump @pulled\nrelease\nframes 1\ndump @released\nwait 0.5\ndump @after\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();

    const Json& pulled = run.Dump("pulled");
    const Json* rest = Comp(Obj(run.Dump("rest"), "Slingshot/Band1"), "LineRenderer");
    for (const char* band : {"Slingshot/Band1", "Slingshot/Band2"}) {
        SCOPED_TRACE(band);
        const Json* b = Comp(Obj(pulled, band), "LineRenderer");
        ASSERT_TRUE(b && rest);
        if (pull.throws) {
            EXPECT_LT((*b)["width"].get<float>(), (*rest)["width"].get<float>()) << "tight";
            EXPECT_NE((*b)["color"], (*rest)["color"]) << "coloured with the pull";
            EXPECT_GT((*b)["color"][0].get<float>(), 0.8f) << "warm: orange to red";
        } else {
            EXPECT_EQ((*b)["width"], (*rest)["width"]) << "slack, as at rest";
            EXPECT_EQ((*b)["color"], (*rest)["color"]);
        }
    }
    for (int i = 1; i <= 4; ++i) {
        const Json* dot = Obj(pulled, "Slingshot/Dots/Dot" + std::to_string(i));
        ASSERT_TRUE(Active(dot)) << i;
        float alpha = (*Comp(dot, "SpriteRenderer"))["color"][3];
        if (pull.throws) {
            EXPECT_EQ(alpha, 1.0f) << "dot " << i << " bright";
        } else {
            EXPECT_LT(alpha, 0.6f) << "dot " << i << " dim";
        }
    }
    EXPECT_EQ(ClipsLike(pulled, "creak"), pull.creaks);

    const Json& released = run.Dump("released");
    EXPECT_EQ(Cues(released, "whoosh").size(), pull.throws ? 1u : 0u);
    EXPECT_EQ(Cues(run.Dump("after"), "slack").size(), pull.throws ? 0u : 1u)
        << "a short soft cue, once, for a release that does not throw";
    EXPECT_EQ(ClipsLike(run.Dump("after"), "creak"), pull.creaks) << "no creak on the way back";
}

INSTANTIATE_TEST_SUITE_P(
    Pulls, SlingIn,
    ::testing::Combine(
        ::testing::Values("1", "Score"),
        ::testing::Values(Pull{"Short", {0.6f}, false, {}},
                          // Exactly the throw distance does not throw, so nothing tells of one.
                          Pull{"JustShort", {0.5f, 0.99f}, false, {}},
                          Pull{"JustPast", {0.5f, 1.03f}, true, {"creak1"}},
                          // Out step by step to the reach (and past it, held there): a creak
                          // at each step, each higher.
                          Pull{"ToTheReach",
                               {0.9f, 1.02f, 1.08f, 1.15f, 1.2f, 3.0f},
                               true,
                               {"creak1", "creak2", "creak3", "creak4"}},
                          // Past the throw distance, back inside it: slack again, and the
                          // next stretch creaks again.
                          Pull{"OutAndBack", {1.1f, 0.8f}, false, {"creak2"}},
                          Pull{"OutBackOut", {1.1f, 0.8f, 1.05f}, true, {"creak2", "creak1"}})),
    [](const auto& p) {
        return std::string(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
    });

// The four aim dots stay four and where they were, and grow along the line:
// the nearest the smallest.
TEST(AimDots, GrowAlongTheLine) {
    for (const char* scene : {"1", "Score"}) {
        SCOPED_TRACE(scene);
        GameRun run(scene);
        ASSERT_EQ(run.Play(std::string(kBallArrives) + "wait 0.9\nwpress -6 -1.82\nframes 1\n" +
                           PullTo(1.2f) + "dump @pulled\n"),
                  app::kExitOk)
            << run.errors();
        const Json& pulled = run.Dump("pulled");
        float lastSize = 0, lastX = 0;
        for (int i = 1; i <= 4; ++i) {
            const Json* dot = Obj(pulled, "Slingshot/Dots/Dot" + std::to_string(i));
            ASSERT_TRUE(Active(dot)) << i;
            float size = (*Comp(dot, "SpriteRenderer"))["size"][0];
            EXPECT_GT(size, lastSize) << "dot " << i;
            if (i > 1) {
                EXPECT_GT(X(dot), lastX) << "dot " << i << " farther along";
            }
            lastSize = size;
            lastX = X(dot);
        }
        EXPECT_GE(lastSize, 0.4f) << "the farthest dot reads at a glance";
    }
}

// ============================================================================
// A burst: the shake of the picture, the shards.
// ============================================================================

// The same throw at level 1's pot, dumped every frame from just before the
// touch, with the shake and with reduced motion.
constexpr int kFrames = 70;
std::string BurstFrames() {
    std::string s = std::string(kBallArrives) + std::string(kThrowAtPot) + "frames 40\n";
    for (int i = 0; i < kFrames; ++i) s += "frames 1\ndump @f" + std::to_string(i) + "\n";
    return s;
}

float Length(const Json& v) {
    return std::hypot(v[0].get<float>(), v[1].get<float>());
}

TEST(Burst, ShakesThePictureButNeverMovesTheCameraOrTheBall) {
    GameRun shaken, still;
    ASSERT_EQ(shaken.Play(BurstFrames()), app::kExitOk) << shaken.errors();
    ASSERT_EQ(still.Play("pref ReduceMotion 1\n" + BurstFrames()), app::kExitOk) << still.errors();
    int moved = 0, firstMoved = -1, lastMoved = -1, burstAt = -1;
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(i);
        const Json& a = shaken.Dump("f" + std::to_string(i));
        const Json& b = still.Dump("f" + std::to_string(i));
        // The camera follows the same, until reduced motion cuts it home
        // where the other pans back.
        const Json& stillAt = (*Obj(b, "Main Camera"))["position"];
        if (stillAt != Json::array({0.0, 0.0, -10.0})) {
            EXPECT_EQ((*Obj(a, "Main Camera"))["position"], stillAt);
        }
        EXPECT_EQ(Component(b, "Camera")["drawOffset"], Json::array({0.0, 0.0}));
        const Json* ballA = Obj(a, "redBird");
        const Json* ballB = Obj(b, "redBird");
        ASSERT_EQ(ballA == nullptr, ballB == nullptr);
        if (ballA) {
            EXPECT_EQ((*ballA)["position"], (*ballB)["position"]);
        }
        if (burstAt < 0 && CountWith(a, "ShardBurst") > 0) burstAt = i;
        const Json& offset = Component(a, "Camera")["drawOffset"];
        EXPECT_EQ(offset, Component(a, "ScreenShake")["offset"]);
        EXPECT_LE(Length(offset), 0.2f) << "a jolt, not a swing";
        if (Length(offset) > 1e-4f) {
            ++moved;
            if (firstMoved < 0) firstMoved = i;
            lastMoved = i;
        }
    }
    ASSERT_GE(burstAt, 0) << "the throw must burst the pot";
    EXPECT_LE(std::abs(firstMoved - burstAt), 1) << "the shake comes with the burst";
    EXPECT_GE(moved, 5) << "the burst shook the picture";
    EXPECT_LT(moved, 25) << "for a fraction of a second";
    EXPECT_LT(lastMoved, kFrames - 1) << "and it settled";
    EXPECT_EQ(Component(shaken.Dump("end"), "Camera")["drawOffset"], Json::array({0.0, 0.0}));
}

// The shards of a burst: a dozen, flung wide both ways from the pot and up.
TEST(Burst, FlingsADozenShardsWideAndUp) {
    GameRun run;
    ASSERT_EQ(run.Play(BurstFrames()), app::kExitOk) << run.errors();
    int seen = -1;
    for (int i = 0; i < kFrames && seen < 0; ++i)
        if (CountWith(run.Dump("f" + std::to_string(i)), "ShardBurst") > 0) seen = i;
    ASSERT_GE(seen, 0) << "the throw must burst the pot";
    const Json& d = run.Dump("f" + std::to_string(std::min(seen + 15, kFrames - 1)));
    const Json* blast = nullptr;
    for (const auto& [path, o] : AllObjects(d))
        if (Comp(o, "ShardBurst")) blast = o;
    ASSERT_NE(blast, nullptr);
    float left = 0, right = 0, up = 0;
    int n = 0;
    for (const Json& shard : (*blast)["children"]) {
        ++n;
        float x = shard["anchoredPosition"][0], y = shard["anchoredPosition"][1];
        left = std::min(left, x);
        right = std::max(right, x);
        up = std::max(up, y);
    }
    EXPECT_EQ(n, 12);
    // A quarter of a second in, canvas units about the pot (the burst of
    // seven shards it replaced had reached about 40 either way and 22 up).
    EXPECT_LT(left, -55);
    EXPECT_GT(right, 55);
    EXPECT_GT(up, 35);
}

// ============================================================================
// Reduced motion: the settings switch, the flag; the coin label's count-up.
// ============================================================================

// The switch in the settings panel stores the preference and says its state;
// set there mid-level, the next burst does not shake the picture.
TEST(ReducedMotion, TheSettingsSwitchStoresItAndTheNextBurstStaysStill) {
    GameRun run;
    std::string s =
        "frames 1\ncall GameManager.CreateSettingPanel\nframes 40\ndump @open\n"
        "click SettingPanel/Content/Motion\nframes 1\ndump @on\n"
        "back\nframes 2\n" +
        std::string(kThrowAtPot) + "frames 40\n";
    for (int i = 0; i < 30; ++i) s += "frames 1\ndump @f" + std::to_string(i) + "\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    auto label = [](const Json& d) {
        const Json* t = Comp(Obj(d, "SettingPanel/Content/Motion/Text"), "Text");
        return t ? (*t)["text"].get<std::string>() : "(no label)";
    };
    const Json& open = run.Dump("open");
    EXPECT_FALSE(open["prefs"].contains("ReduceMotion")) << "off until the player asks";
    EXPECT_EQ(label(open), "Reduced motion: off");
    const Json& on = run.Dump("on");
    EXPECT_EQ(on["prefs"]["ReduceMotion"], 1);
    EXPECT_EQ(label(on), "Reduced motion: on");
    EXPECT_EQ(Cues(on, "click").size(), Cues(open, "click").size() + 1) << "the switch clicks";
    int bursting = 0;
    for (int i = 0; i < 30; ++i) {
        const Json& d = run.Dump("f" + std::to_string(i));
        if (CountWith(d, "ShardBurst") > 0) ++bursting;
        EXPECT_EQ(Component(d, "Camera")["drawOffset"], Json::array({0.0, 0.0})) << i;
    }
    EXPECT_GT(bursting, 0) << "the throw must burst the pot";
}

// --reduce-motion stores the preference; the switch shows it on and turns it off.
TEST(ReducedMotion, TheFlagStoresItAndTheSwitchTurnsItOff) {
    GameRun run("0");
    run.reduceMotion = true;
    ASSERT_EQ(run.Play("frames 1\ndump @start\nclick Menu/SettingsButton\nframes 40\n"
                       "dump @open\nclick SettingPanel/Content/Motion\nframes 1\n"),
              app::kExitOk)
        << run.errors();
    EXPECT_EQ(run.Dump("start")["prefs"]["ReduceMotion"], 1);
    const Json* label = Comp(Obj(run.Dump("open"), "SettingPanel/Content/Motion/Text"), "Text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["text"], "Reduced motion: on");
    EXPECT_EQ(run.Dump("end")["prefs"]["ReduceMotion"], 0);
}

// After a throw the camera comes back to the slingshot: a pan across the
// field, or with reduced motion a cut, in both play scenes; the next ball
// comes at the same moment either way.
TEST(ReducedMotion, TheCameraCutsHomeInsteadOfPanning) {
    for (const char* scene : {"1", "Score"}) {
        SCOPED_TRACE(scene);
        std::vector<std::vector<float>> xs(2);
        std::vector<Json> last(2);
        for (int reduced = 0; reduced < 2; ++reduced) {
            GameRun run(scene);
            run.reduceMotion = reduced == 1;
            std::string s = std::string(kBallArrives) + std::string(kThrowFar);
            for (int i = 0; i < 150; ++i) s += "frames 2\ndump @f" + std::to_string(i) + "\n";
            ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
            for (int i = 0; i < 150; ++i)
                xs[reduced].push_back(X(Obj(run.Dump("f" + std::to_string(i)), "Main Camera")));
            last[reduced] = run.Dump("f149");
        }
        auto panned = [](const std::vector<float>& x) {
            int between = 0;  // frames on the way back, neither followed out nor home
            for (std::size_t i = 1; i < x.size(); ++i)
                if (x[i] < x[i - 1] - 1e-4f && x[i] > 1e-4f) ++between;
            return between;
        };
        ASSERT_GT(*std::max_element(xs[0].begin(), xs[0].end()), 3.0f) << "the camera followed";
        EXPECT_GT(panned(xs[0]), 5) << "the usual return is a pan";
        EXPECT_EQ(panned(xs[1]), 0) << "with reduced motion, a cut";
        EXPECT_NEAR(xs[1].back(), 0.0f, 1e-4f);
        // The next ball waits at the slingshot at the same time.
        for (const char* state : {"slingshotState"}) {
            const char* type = std::string(scene) == "1" ? "SlingShot" : "SlingShotScore";
            EXPECT_EQ(Component(last[0], type)[state], Component(last[1], type)[state]);
        }
    }
}

// Coins won count up on the menu's label; with reduced motion they show at
// once, as a balance set from outside always does.
TEST(CoinCountUp, WonCoinsCountUpOnTheMenusLabel) {
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced" : "full");
        GameRun run("0");
        std::string s = reduce ? "pref ReduceMotion 1\n" : "";
        s += "frames 1\ncall MenuHandler.RewardPlonkarooUser\n";
        for (int i = 0; i < 60; ++i) s += "frames 1\ndump @f" + std::to_string(i) + "\n";
        ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
        std::vector<int> shown;
        for (int i = 0; i < 60; ++i) {
            const Json& d = run.Dump("f" + std::to_string(i));
            ASSERT_EQ(d["prefs"]["Vombleton"], 400) << "the coins are paid at once";
            const Json* t = Comp(Obj(d, "Menu/Coins/Count"), "Text");
            ASSERT_NE(t, nullptr);
            shown.push_back(std::stoi((*t)["text"].get<std::string>()));
        }
        if (reduce) {
            EXPECT_EQ(shown.front(), 400);
        } else {
            EXPECT_GT(shown[5], 300) << "it counts from the old balance";
            EXPECT_LT(shown[5], 400) << "up to the new one";
            for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]) << i;
            EXPECT_LT(std::find(shown.begin(), shown.end(), 400) - shown.begin(), 50)
                << "in less than a second";
        }
        EXPECT_EQ(shown.back(), 400);
    }
}

}  // namespace
