// Every screen walked by the focus alone, with the keyboard or the pad: the
// menu, its panels (settings, the level list, more apps, the wheel, the
// coins panel, the quit question), and the result pop-ups of both modes.
// Each walk checks where the focus goes, that pressing it does what a click
// does, and where the focus lands when a panel closes.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"

namespace {

using namespace game_run;

// One press and release of a key or a pad button, then a frame.
std::string Key(const std::string& name) {
    return "key " + name + " down\nkey " + name + " up\nframes 1\n";
}
std::string Pad(const std::string& name) {
    return "pad button " + name + " down\npad button " + name + " up\nframes 1\n";
}
std::string Focus(const std::string& path) {
    return "expect focus \"" + path + "\"\n";
}

void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TEST(MenuWalk, TabVisitsEveryButtonInReadingOrderAndArrowsGoToTheNearest) {
    GameRun run("0");
    std::string s = "frames 30\n" + Key("Tab") + Focus("Menu/PlayButton");
    // Reading order from the main button, round to it again.
    for (const char* b :
         {"ScoreButton", "LevelsButton", "MoreAppsButton", "ShareButton", "RateButton",
          "SettingsButton", "DailyBonusButton", "WorkshopButton", "CoinsVideoButton", "PlayButton"})
        s += Key("Tab") + Focus(std::string("Menu/") + b);
    s += "key Shift down\n" + Key("Tab") + "key Shift up\n" + Focus("Menu/CoinsVideoButton");
    s += "key Shift down\n" + Key("Tab") + "key Shift up\n" + Focus("Menu/WorkshopButton");
    s += "key Shift down\n" + Key("Tab") + "key Shift up\n" + Focus("Menu/DailyBonusButton");
    // The arrows and the D-pad: the nearest button that way, none past the
    // edge.
    s += Key("Down") + Focus("Menu/CoinsVideoButton") + Key("Right") + Focus("Menu/PlayButton") +
         Key("Down") + Focus("Menu/LevelsButton") + Key("Down") + Focus("Menu/LevelsButton") +
         Pad("dpright") + Focus("Menu/MoreAppsButton") + Pad("dpup") + Focus("Menu/PlayButton") +
         Key("Right") + Focus("Menu/ScoreButton") + Key("Down") + Focus("Menu/RateButton") +
         Key("Left") + Focus("Menu/ShareButton");
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
}

struct Walk {
    std::string name;
    std::string script;
    std::vector<std::string> stackAtEnd;
};

void PrintTo(const Walk& w, std::ostream* os) {
    *os << w.name;
}

class PanelWalk : public testing::TestWithParam<Walk> {};

TEST_P(PanelWalk, ByFocusAlone) {
    const Walk& w = GetParam();
    GameRun run("0");
    run.platform = "android";
    WriteFile(run.progressFile(), [] {
        std::string xml = "<Data>";
        for (int i = 1; i <= 30; ++i)
            xml += "<Level-" + std::to_string(i) + ">" + std::to_string(1 + i % 3) + "</Level-" +
                   std::to_string(i) + ">";
        return xml + "</Data>";
    }());
    ASSERT_EQ(run.Play("pref CurrentLevel 31\nframes 30\n" + Key("Tab") + w.script), app::kExitOk)
        << run.errors();
    EXPECT_EQ(Stack(run.Dump("end")), w.stackAtEnd);
}

const std::string kToSettings = Key("Up") + Key("Up") + Key("Up") + Focus("Menu/SettingsButton");

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelWalk,
    testing::Values(
        // Settings: once its buttons have flown in, the first switch has the
        // focus; pressing one switches it; the back key closes the panel and
        // the focus goes back to the button that opened it.
        Walk{"Settings",
             kToSettings + Key("Return") + "frames 60\n" +
                 Focus("SettingPanel/Content/Buttons/soundButton") + Key("Right") +
                 Focus("SettingPanel/Content/Buttons/musicButton") + Key("Return") +
                 "expect pref Music == 0\n" + Key("Up") + Focus("SettingPanel/Content/CloseBtn") +
                 Key("Escape") + "frames 30\n" + Focus("Menu/SettingsButton"),
             {}},
        // The pad's start button opens the settings, B closes them; the
        // focus goes back to where it was before.
        Walk{"SettingsByPad",
             Pad("start") + "frames 60\n" + Focus("SettingPanel/Content/Buttons/soundButton") +
                 Pad("dpright") + Pad("dpright") +
                 Focus("SettingPanel/Content/Buttons/PrivacyButton") + Pad("b") + "frames 30\n" +
                 Focus("Menu/PlayButton"),
             {}},
        // The level list: its first entry takes the focus; pressing one
        // replays that level.
        Walk{"LevelList",
             Key("Tab") + Key("Tab") + Focus("Menu/LevelsButton") + Key("Return") + "frames 60\n" +
                 Focus("Scroll Rect/Level-1") + Key("Right") + Key("Right") +
                 Focus("Scroll Rect/Level-3") + Key("Return") +
                 "frames 2\nexpect StackManager.LocalLevel == true\n",
             {}},
        // More apps: the row's button, the close button, and back.
        Walk{"MoreApps",
             Key("Down") + Key("Right") + Focus("Menu/MoreAppsButton") + Key("Return") +
                 "frames 60\n" + Focus("More Apps/Content/List/Rows/App0/Download") + Key("Up") +
                 Focus("More Apps/CloseBtn") + Key("Return") + "frames 30\n" +
                 Focus("Menu/MoreAppsButton"),
             {}},
        // The wheel: its free spin is the main button; the spin pays.
        Walk{"Wheel",
             Key("Up") + Key("Up") + Focus("Menu/DailyBonusButton") + Pad("a") + "frames 60\n" +
                 Focus("DailyBonus/Panel/Content/BonusClaim") + Pad("a") + "wait 8\n" +
                 "expect pref Vombleton > 300\n",
             {}},
        // The coins panel with a video loaded: Watch is the main button, and
        // the watched video pays.
        Walk{"CoinsPanel",
             "ads ready\nvideo watch\nwait 2\n" + Key("Up") + Focus("Menu/CoinsVideoButton") +
                 Key("Return") + "frames 60\n" +
                 Focus("PanelCoins/Content/Image/PanelLoadAd/ButtonAds") + Key("Return") +
                 "wait 7\nexpect pref Vombleton == 400\n",
             {}},
        // The quit question: its answers take the focus; No keeps the game
        // and gives the focus back.
        Walk{"QuitQuestion",
             Key("Escape") + "frames 30\n" + Focus("Confirmation/Content/Image/No") + Key("Left") +
                 Focus("Confirmation/Content/Image/Yes") + Key("Right") +
                 Focus("Confirmation/Content/Image/No") + Key("Return") + "frames 30\n" +
                 Focus("Menu/PlayButton"),
             {}}),
    [](const testing::TestParamInfo<Walk>& p) { return p.param.name; });

// The play scenes with no panel open: the keys and the pad steer the
// slingshot, yet the quit question, once open, is walked like any panel
// (its No first), and Tab steps out of the game
// to the level's on-screen back and settings buttons and round into the
// game again.
struct PlayWalk {
    std::string name;
    std::string scene;
    std::string script;
};

void PrintTo(const PlayWalk& w, std::ostream* os) {
    *os << w.name;
}

class InPlay : public testing::TestWithParam<PlayWalk> {};

TEST_P(InPlay, ByFocusAlone) {
    const PlayWalk& w = GetParam();
    GameRun run(w.scene);
    ASSERT_EQ(run.Play("wait 1.5\n" + w.script), app::kExitOk) << run.errors();
}

const std::string kQuestionShut =
    "frames 30\nexpect object Confirmation missing\nexpect focus none\n";
const std::string kHud = "Canvas/HUD/";

INSTANTIATE_TEST_SUITE_P(
    Scenes, InPlay,
    testing::Values(
        // The level's quit question by the keyboard: No first, the arrows
        // between the answers, Enter on No keeps the level and gives the
        // slingshot its keys back.
        PlayWalk{"LevelQuestionByKeys", "1",
                 Key("Escape") + "frames 30\n" + Focus("Confirmation/Content/Image/No") +
                     Key("Left") + Focus("Confirmation/Content/Image/Yes") + Key("Right") +
                     Focus("Confirmation/Content/Image/No") + Key("Return") + kQuestionShut +
                     "expect SlingShot.enabled == true\nkey Left down\nframes 10\nkey Left up\n"
                     "expect SlingShot.slingshotState == UserPulling\n"},
        // By the pad: B asks, the D-pad walks, A on Yes leaves for the menu.
        PlayWalk{"LevelQuestionByPad", "1",
                 Pad("b") + "frames 30\n" + Focus("Confirmation/Content/Image/No") + Pad("dpleft") +
                     Focus("Confirmation/Content/Image/Yes") + Pad("a") +
                     "frames 30\nexpect object Menu/PlayButton active\n"},
        // The back key with the question open asks again: the question
        // stays, its No keeps the focus.
        PlayWalk{"LevelQuestionAskedAgain", "1",
                 Key("Escape") + "frames 30\n" + Pad("b") + Key("Escape") + "frames 5\n" +
                     Focus("Confirmation/Content/Image/No") + Key("Return") + kQuestionShut +
                     "expect SlingShot.enabled == true\n"},
        // Space presses the focused answer as Enter does.
        PlayWalk{"LevelQuestionSpaceOnNo", "1",
                 Key("Escape") + "frames 30\n" + Key("Space") + kQuestionShut +
                     "expect SlingShot.slingshotState == Idle\n"},
        PlayWalk{"ScoreQuestion", "2",
                 Key("Escape") + "frames 30\n" + Focus("Confirmation/Content/Image/No") +
                     Key("Tab") + Focus("Confirmation/Content/Image/Yes") + "key Shift down\n" +
                     Key("Tab") + "key Shift up\n" + Focus("Confirmation/Content/Image/No") +
                     Key("Space") + kQuestionShut},
        // Tab: the back button, the settings button, then the game again;
        // Shift+Tab the other way round.
        PlayWalk{"LevelTabRound", "1",
                 "expect focus none\n" + Key("Tab") + Focus(kHud + "BackButton") + Key("Tab") +
                     Focus(kHud + "SettingsButton") + Key("Tab") + "expect focus none\n" +
                     "key Shift down\n" + Key("Tab") + "key Shift up\n" +
                     Focus(kHud + "SettingsButton") + "key Shift down\n" + Key("Tab") +
                     "key Shift up\n" + Focus(kHud + "BackButton") + "key Shift down\n" +
                     Key("Tab") + "key Shift up\nexpect focus none\n"},
        // On a button, Enter presses it and does not let go of a ball; the
        // settings panel closed, the focus is back on its button, and an
        // arrow gives the slingshot its keys again.
        PlayWalk{"LevelTabToSettings", "1",
                 Key("Tab") + Key("Tab") + Focus(kHud + "SettingsButton") + Key("Return") +
                     "frames 60\nexpect object SettingPanel active\n" +
                     "expect SlingShot.slingshotState == Idle\n" + Key("Escape") +
                     "frames 30\nexpect object SettingPanel missing\n" +
                     Focus(kHud + "SettingsButton") +
                     "key Left down\nframes 10\nkey Left up\nexpect focus none\n"
                     "expect SlingShot.slingshotState == UserPulling\n"},
        // The back button pressed from the keyboard asks, on No.
        PlayWalk{"LevelTabToBack", "1",
                 Key("Tab") + Focus(kHud + "BackButton") + Key("Space") + "frames 30\n" +
                     Focus("Confirmation/Content/Image/No") + Key("Return") + "frames 30\n" +
                     Focus(kHud + "BackButton") + Key("Tab") + Key("Tab") + "expect focus none\n"},
        // The same round in score mode.
        PlayWalk{"ScoreTabRound", "2",
                 Key("Tab") + Focus(kHud + "BackButton") + Key("Tab") +
                     Focus(kHud + "SettingsButton") + Key("Tab") + "expect focus none\n"}),
    [](const testing::TestParamInfo<PlayWalk>& p) { return p.param.name; });

// The workshop's delete question opens on No, which keeps the file.
TEST(WorkshopWalk, TheDeleteQuestionOpensOnNo) {
    GameRun run("Workshop");
    std::string s =
        "call Workshop.Place \"pot 4 -3.55\"\ncall Workshop.SaveAs Hut\n"
        "call Workshop.SaveAs Shed\nframes 5\n" +
        Key("Tab") + "call Workshop.ShowMyLevels\nframes 30\n" +
        "call Workshop.DeleteLevel Hut\nframes 30\n" + Focus("DeleteQuestion/Content/No") +
        Key("Return") + "frames 30\nexpect object DeleteQuestion missing\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    EXPECT_TRUE(fs::exists(run.data() / "levels" / "Hut.json"));
}

// The level list scrolls with the focus: the entry focused deep in the list
// is in view, so the list's content has moved left.
TEST(LevelListWalk, ScrollsToKeepTheFocusInView) {
    GameRun run("0");
    std::string xml = "<Data>";
    for (int i = 1; i <= 30; ++i)
        xml += "<Level-" + std::to_string(i) + ">1</Level-" + std::to_string(i) + ">";
    WriteFile(run.progressFile(), xml + "</Data>");
    std::string s = "pref CurrentLevel 31\nframes 30\n" + Key("Tab") + Key("Tab") + Key("Tab") +
                    Key("Return") + "frames 60\ndump @top\n";
    for (int i = 0; i < 12; ++i) s += Key("Right");
    s += "frames 2\n" + Focus("Scroll Rect/Level-13") + "dump @deep\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json* top = Obj(run.Dump("top"), "Scroll Rect");
    const Json* deep = Obj(run.Dump("deep"), "Scroll Rect");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(deep, nullptr);
    const Json* topFirst = Obj(run.Dump("top"), "Scroll Rect/Level-1");
    const Json* deepFirst = Obj(run.Dump("deep"), "Scroll Rect/Level-1");
    ASSERT_NE(topFirst, nullptr);
    ASSERT_NE(deepFirst, nullptr);
    EXPECT_LT((*deepFirst)["position"][0].get<float>(), (*topFirst)["position"][0].get<float>())
        << "the entries moved left";
}

// The result pop-ups: the lost level's (three balls thrown straight up) and
// score mode's at the end of its countdown.
TEST(ResultWalk, TheLostLevelsPopUpTakesTheFocusAndReplays) {
    GameRun run("1");
    std::string throwUp =
        "pad axis lefty 1\nframes 3\npad button a down\npad axis lefty 0\npad button a up\n"
        "wait 5\n";
    std::string s = "wait 1\n" + throwUp + throwUp + throwUp + "wait 2\ndump @lost\n";
    ASSERT_EQ(run.Play(s + Pad("dpleft") + "dump @moved\n"), app::kExitOk) << run.errors();
    const Json& lost = run.Dump("lost");
    EXPECT_EQ(Stack(lost), std::vector<std::string>{"WinOrLosePopup"});
    ASSERT_TRUE(lost["focus"].is_string());
    EXPECT_NE(lost["focus"].get<std::string>().find("WinOrLosePopup/Content/Image/"),
              std::string::npos)
        << lost["focus"];
    EXPECT_NE(lost["focus"].get<std::string>().find("/Replay"), std::string::npos)
        << "the pop-up's marked button: " << lost["focus"];
    EXPECT_NE(run.Dump("moved")["focus"], lost["focus"]);
}

TEST(ResultWalk, ScoreModesResultTakesTheFocus) {
    GameRun run("2");
    ASSERT_EQ(run.Play("wait 75\n" + Key("Tab") + Focus("WinningScreen/Content/Panel/Home") +
                       Key("Right") + Focus("WinningScreen/Content/Panel/Share")),
              app::kExitOk)
        << run.errors();
    EXPECT_EQ(Stack(run.Dump("end")), std::vector<std::string>{"WinningScreen"});
}

}  // namespace
