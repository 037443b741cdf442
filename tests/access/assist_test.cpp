// Time to spare: score mode's countdown runs half as long again, a round
// played with it keeps its best apart from the plain rounds' and says so on
// the result, and the settings panel's switch, the flag and the preference
// all turn it on. Whole headless runs of the shipped game.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"

namespace {

using namespace game_run;

std::string TextAt(const Json& dump, std::string_view path) {
    const Json* t = Comp(Obj(dump, path), "Text");
    return t ? (*t)["text"].get<std::string>() : "";
}

struct SpareCase {
    const char* name;
    bool flag;           // --time-to-spare
    std::string prefix;  // script lines before play
    bool spare;          // the round runs with time to spare
};

class TimeToSpare : public testing::TestWithParam<SpareCase> {};

TEST_P(TimeToSpare, GivesScoreModeHalfAsMuchTimeAgainAndKeepsItsBestApart) {
    const SpareCase& c = GetParam();
    GameRun run("Score");
    run.timeToSpare = c.flag;
    // A plain best of 7 from earlier rounds; nothing is burst in this one.
    std::string s = c.prefix +
                    "pref HighScore 7\nwait 1\ndump @early\nwait 20\ndump @at21\n"
                    "wait 10\ndump @at31\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& early = Component(run.Dump("early"), "ResultScreen");
    EXPECT_FLOAT_EQ(early["FullTimer"].get<float>(), c.spare ? 30.f : 20.f);
    EXPECT_EQ(Component(run.Dump("at21"), "ResultScreen")["IsGameOver"], !c.spare)
        << "the plain countdown ends at 20 s, the longer one at 30 s";
    const Json& end = run.Dump("at31");
    EXPECT_EQ(Component(end, "ResultScreen")["IsGameOver"], true);
    if (c.spare) {
        EXPECT_EQ(TextAt(end, "WinningScreen/Content/High Score"), "Best with time to spare : 0");
        EXPECT_EQ(end["prefs"]["HighScoreTimeToSpare"], 0);
    } else {
        EXPECT_EQ(TextAt(end, "WinningScreen/Content/High Score"), "High Score : 7");
        EXPECT_FALSE(end["prefs"].contains("HighScoreTimeToSpare"));
    }
    EXPECT_EQ(end["prefs"]["HighScore"], 7) << "the plain best is untouched either way";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TimeToSpare,
    testing::Values(SpareCase{"Off", false, "", false}, SpareCase{"Flag", true, "", true},
                    SpareCase{"Preference", false, "pref TimeToSpare 1\n", true},
                    SpareCase{"PreferenceOff", false, "pref TimeToSpare 0\n", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TimeToSpareSwitch, TheSettingsPanelTurnsItOnAndOffAndSaysSo) {
    GameRun run("0");
    ASSERT_EQ(run.Play("frames 1\nclick Menu/SettingsButton\nframes 40\ndump @open\n"
                       "click SettingPanel/Content/TimeToSpare\nframes 1\ndump @on\n"
                       "click SettingPanel/Content/TimeToSpare\nframes 1\ndump @off\n"),
              app::kExitOk)
        << run.errors();
    EXPECT_EQ(TextAt(run.Dump("open"), "SettingPanel/Content/TimeToSpare/Text"),
              "Time to spare: off");
    EXPECT_EQ(TextAt(run.Dump("on"), "SettingPanel/Content/TimeToSpare/Text"), "Time to spare: on");
    EXPECT_EQ(run.Dump("on")["prefs"]["TimeToSpare"], 1);
    EXPECT_EQ(TextAt(run.Dump("off"), "SettingPanel/Content/TimeToSpare/Text"),
              "Time to spare: off");
    EXPECT_EQ(run.Dump("off")["prefs"]["TimeToSpare"], 0);
}

}  // namespace

namespace {

// ============================================================================
// A pull without a held drag.
// ============================================================================

constexpr std::string_view kTake = "wait 0.6\nwpress -6 -1.82\nframes 1\nrelease\nframes 1\n";

const Json& Sling(const Json& dump) {
    return Component(dump, "SlingShot");
}

struct TapCase {
    const char* name;
    std::string play;  // after the ball is taken with a tap
    bool thrown, burst;
};

class TapToPull : public testing::TestWithParam<TapCase> {};

TEST_P(TapToPull, TheBallFollowsThePointerWithNoButtonAndASecondTapLetsGo) {
    const TapCase& c = GetParam();
    GameRun run("1");
    std::string s = "pref TapToPull 1\n" + std::string(kTake) +
                    "wmove -6.5 -2.0\nframes 2\nwmove -6.927 -2.277\nframes 3\ndump @pulled\n" +
                    c.play + "dump @after\nwait 2\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& pulled = run.Dump("pulled");
    EXPECT_EQ(Sling(pulled)["slingshotState"], "UserPulling") << "a tap took the ball";
    const Json* ball = Obj(pulled, "BirdPanel/redBird0");
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR((*ball)["position"][0].get<float>(), -6.927f, 0.01f)
        << "the pointer pulls with no button held";
    EXPECT_NEAR((*ball)["position"][1].get<float>(), -2.277f, 0.01f);
    EXPECT_EQ(Sling(run.Dump("after"))["slingshotState"] == "BirdFlying", c.thrown);
    EXPECT_EQ(Obj(run.Dump("end"), "PigPanel/Pot") == nullptr, c.burst);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, TapToPull,
    testing::Values(
        // The second tap throws as letting go of a drag there would.
        TapCase{"SecondTapThrows", "wpress -6.927 -2.277\nframes 1\nrelease\nframes 1\n", true,
                true},
        // A tap back at the wait point lets the ball go unthrown.
        TapCase{"TapAtTheWaitPointLetsGo",
                "wmove -6 -1.82\nframes 2\nwpress -6 -1.82\nframes 1\nrelease\nwait 0.5\n", false,
                false},
        // No second tap: the ball stays pulled, however long.
        TapCase{"NoTapNoThrow", "wait 2\n", false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TapToPullOff, ADragStillThrowsAtLettingGoAndATapAloneDoesNothing) {
    GameRun run("1");
    ASSERT_EQ(run.Play(std::string(kTake) + "wmove -6.927 -2.277\nframes 3\ndump @moved\n"),
              app::kExitOk)
        << run.errors();
    EXPECT_NE(Sling(run.Dump("moved"))["slingshotState"], "UserPulling")
        << "without the setting a pointer with no button held pulls nothing";
}

TEST(TapToPullPrompt, TheDragHintSaysToTap) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        GameRun run("1");
        ASSERT_EQ(run.Play(std::string(on ? "pref TapToPull 1\n" : "") + "wait 0.3\n"),
                  app::kExitOk)
            << run.errors();
        bool found = false;
        for (const auto& [path, o] : AllObjects(run.Dump("end")))
            if (const Json* p = Comp(o, "ControlPrompt"); p && (*p)["tap"] != "") {
                found = true;
                EXPECT_EQ((*Comp(o, "Text"))["text"], on ? (*p)["tap"] : (*p)["pointer"]) << path;
            }
        EXPECT_TRUE(found) << "the drag hint is shown";
    }
}

}  // namespace
