// The main menu, the level list, more apps, sharing and the update prompt,
// played through whole headless runs of the shipped game.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"

namespace {

using namespace game_run;

// Compared whole with the opened addresses and joined to the expected share text, so the page
// opened and the page shared must match it character for character.
const std::string kStore = "https://play.example.com/store/apps/details?id=com.example.plonkaroo";

// The effect cues of the run, in order (the menu's music left out).
std::vector<std::string> Clips(const Json& dump) {
    std::vector<std::string> out;
    // A dump holds the cues since the start of the run, not since the dump before it. Later dumps
    // therefore repeat the earlier cues: the quit test reads click, pop at its first dump and
    // click, pop, click at its second.
    for (const Json& c : dump["cues"])
        if (c["clip"] != "menu_music") out.push_back(c["clip"]);
    return out;
}

// Keeps the order and any repeats, so comparing with a one-element list also proves that the page
// was opened just once.
std::vector<std::string> OpenedUrls(const Json& dump) {
    std::vector<std::string> out;
    for (const Json& r : dump["platform"]["openedUrls"]) out.push_back(r["url"]);
    return out;
}

// The parent folders are made first because ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed when the statement ends, before a run can read it.
void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// ============================================================================
// The one-time help of each mode.
// ============================================================================

struct HelpCase {
    // Also the suffix of the generated test's name, so it must be unique among the cases and hold
    // only letters, digits and underscores.
    std::string name;
    std::string button;  // the menu button of the mode
    // The preference key that records that the help was seen: absent before the help's Play is
    // pressed, 1 afterwards.
    std::string flag;
    std::string text;
    std::string after;  // the panel on top once the help's Play is pressed; empty: none
    int sceneAfter;     // the scene then
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HelpCase; without it a failing case would be printed as raw bytes.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstPlay : public testing::TestWithParam<HelpCase> {};

TEST_P(FirstPlay, ShowsTheHelpOnceAndItsPlayStoresTheFlag) {
    const HelpCase& c = GetParam();
    GameRun run("0");
    // One script serves both cases, the one that stays in the menu and the one that loads scene 2.
    // Each dump comes after at least one frame, so that the input before it has taken effect.
    std::string s = "frames 1\nclick " + c.button + "\nframes 1\ndump @help\n" +
                    "back\nframes 1\ndump @back\n" +
                    "click ScoreHelp/Content/Image/Play\nframes 2\ndump @played\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();

    const Json& help = run.Dump("help");
    EXPECT_EQ(Stack(help), std::vector<std::string>{"ScoreHelp"});
    const Json* label = Comp(Obj(help, "ScoreHelp/Content/Image/Text"), "Text");
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["text"], c.text);
    // Asks for the key itself, since the flag must be absent here and not merely 0.
    EXPECT_FALSE(help["prefs"].contains(c.flag));
    EXPECT_TRUE(Clips(help).empty()) << "no cue when the help opens";

    const Json& back = run.Dump("back");
    EXPECT_EQ(Stack(back), std::vector<std::string>{"ScoreHelp"}) << "the back key only clicks";
    // The list covers the whole run so far, so the single click belongs to the back key; the mode
    // button and the opening help added nothing.
    EXPECT_EQ(Clips(back), std::vector<std::string>{"click"});

    const Json& played = run.Dump("played");
    EXPECT_EQ(played["prefs"][c.flag], 1);
    EXPECT_EQ(Obj(played, "ScoreHelp"), nullptr);
    EXPECT_EQ(played["scene"]["index"], c.sceneAfter);
    // An empty name skips the check; it does not demand an empty stack.
    if (!c.after.empty()) {
        EXPECT_EQ(Stack(played), std::vector<std::string>{c.after});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FirstPlay,
    testing::Values(HelpCase{"level", "PlayButton", "LevelHint",
                             "Shoot highlight coconut to get in next level", "StartScreen", 0},
                    HelpCase{"score", "ScoreButton", "ScoreHint",
                             "Don't let it get timer empty and shoot highlight coconut to get "
                             "good score",
                             "", 2}),
    [](const testing::TestParamInfo<HelpCase>& p) { return p.param.name; });

TEST(SecondPlay, GoesStraightToTheEntryFeeScreen) {
    GameRun run("0");
    // The flag is stored before the first frame, so the button finds the help already seen. No
    // script line makes the dump named end that is read below; the run leaves it when it finishes.
    ASSERT_EQ(run.Play("pref LevelHint 1\nframes 1\nclick PlayButton\nframes 1\n"), app::kExitOk)
        << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(Stack(end), std::vector<std::string>{"StartScreen"});
    EXPECT_EQ(Obj(end, "ScoreHelp"), nullptr);
    EXPECT_TRUE(Active(Obj(end, "Canvas/StartScreen/Content/Play")));
}

TEST(ScoreMode, AfterItsHelpTheButtonLoadsTheScoreScene) {
    GameRun run("0");
    ASSERT_EQ(run.Play("pref ScoreHint 1\nframes 1\nclick ScoreButton\nframes 2\n"), app::kExitOk)
        << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(end["scene"]["name"], "Score");
    EXPECT_FALSE(Logged(end, "ScoreHelp"));
    // No menu component survives, so the Score scene has replaced the menu and not been added
    // beside it.
    EXPECT_EQ(CountWith(end, "MenuHandler"), 0);
}

// ============================================================================
// The quit question.
// ============================================================================

TEST(QuitQuestion, BackWithNothingOpenClicksThenAsks) {
    GameRun run("0");
    std::string s =
        "frames 1\nback\nframes 1\ndump @asked\nback\nframes 1\ndump @again\n"
        "click Confirmation/Content/Image/No\nframes 1\ndump @no\n"
        "back\nframes 1\nclick Confirmation/Content/Image/Yes\nframes 1\n"
        "expect object Nothing/After/Quitting active\n";
    // The script's last line expects an object that does not exist and would fail if it were
    // reached. A good exit code therefore shows that Yes stopped the run before that line.
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors() << "a Yes ends the run";

    const Json& asked = run.Dump("asked");
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces, but not inside parentheses.
    EXPECT_EQ(Clips(asked), (std::vector<std::string>{"click", "pop"}));
    EXPECT_TRUE(Active(Obj(asked, "Confirmation/Content/Image/Yes")));
    EXPECT_TRUE(Stack(asked).empty()) << "the question is not on the stack";
    const Json* question = Comp(Obj(asked, "Confirmation/Content/Question"), "Text");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ((*question)["text"], "Leave Plonkaroo?");

    const Json& again = run.Dump("again");
    // The second back key adds its click but no second pop, so the question already open is kept.
    EXPECT_EQ(Clips(again), (std::vector<std::string>{"click", "pop", "click"}));
    int panels = 0;
    // Each match adds 1. Matching the end of the path counts the panel's root alone; children such
    // as Confirmation/Content do not end that way.
    for (const auto& [path, o] : AllObjects(again)) panels += path.ends_with("/Confirmation");
    EXPECT_EQ(panels, 1);

    EXPECT_EQ(Obj(run.Dump("no"), "Confirmation"), nullptr);
    EXPECT_EQ(Obj(run.Dump("end"), "Confirmation"), nullptr);
}

// The daily-bonus wheel is not on the panel stack; the back key closes it,
// with one click, as its close button does, and only then asks to quit.
TEST(QuitQuestion, BackOverTheDailyBonusWheelClosesTheWheel) {
    GameRun run("0");
    std::string s =
        "frames 1\nclick Canvas/Menu/DailyBonusButton\nframes 1\ndump @open\n"
        "back\nframes 1\ndump @closed\nback\nframes 1\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    // Fatal, because a wheel that never opened would let the closed check below pass for nothing.
    ASSERT_TRUE(Active(Obj(run.Dump("open"), "Canvas/DailyBonus/Panel")));
    const Json& closed = run.Dump("closed");
    EXPECT_FALSE(Active(Obj(closed, "Canvas/DailyBonus/Panel")));
    EXPECT_EQ(Obj(closed, "Confirmation"), nullptr);
    std::vector<std::string> clips = Clips(closed), opened = Clips(run.Dump("open"));
    // Only the difference is checked, so the cues made by opening the wheel can change without
    // breaking this test.
    EXPECT_EQ(clips.size(), opened.size() + 1) << "one click for the back key";
    EXPECT_EQ(clips.back(), "click");
    EXPECT_TRUE(Active(Obj(run.Dump("end"), "Confirmation"))) << "then the back key asks";
}

// ============================================================================
// The update prompt.
// ============================================================================

TEST(UpdatePrompt, OnlyANewerRemoteVersionOpensOneEachTime) {
    GameRun run("0");
    // Versions 1.0 and 0.9 open nothing, and each 1.01 opens a prompt of its own, even when
    // repeated. The stack depth at the six dumps runs 0, 0, 1, 2, 1, 0: the close button removes
    // one prompt and the back key the other.
    std::string s =
        "frames 2\nremote Version 1.0\nframes 1\ndump @same\n"
        "remote Version 0.9\nframes 1\ndump @older\n"
        "remote Version 1.01\nframes 1\ndump @one\n"
        "remote Version 1.01\nframes 1\ndump @two\n"
        "click ShowUpdate/Content/Image/Close\nframes 1\ndump @closed\n"
        "back\nframes 1\ndump @backed\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    EXPECT_TRUE(Stack(run.Dump("same")).empty());
    EXPECT_TRUE(Stack(run.Dump("older")).empty());
    EXPECT_EQ(Stack(run.Dump("one")), std::vector<std::string>{"ShowUpdate"});
    // A single pop in the whole run so far also shows that the two earlier versions made no sound.
    EXPECT_EQ(Clips(run.Dump("one")), std::vector<std::string>{"pop"});
    EXPECT_EQ(Stack(run.Dump("two")), (std::vector<std::string>{"ShowUpdate", "ShowUpdate"}));
    EXPECT_EQ(Stack(run.Dump("closed")), std::vector<std::string>{"ShowUpdate"});
    EXPECT_TRUE(Stack(run.Dump("backed")).empty());
    // The object itself must be gone, not just its entry on the stack.
    EXPECT_EQ(Obj(run.Dump("backed"), "ShowUpdate"), nullptr);
}

TEST(UpdatePrompt, RemoteFileInTheDataFolderIsAnnouncedAfterTheFirstFrame) {
    GameRun run("0");
    // Must be written before Play, as the run picks the file up by its second frame.
    WriteFile(run.data() / "remote.json", R"({"Version": 1.01})");
    ASSERT_EQ(run.Play("frames 1\nexpect object ShowUpdate missing\nframes 1\n"
                       "expect object ShowUpdate/Content/Image/Update active\nframes 5\n"),
              app::kExitOk)
        << run.errors();
    // Five more frames have passed since the prompt appeared and there is still one, so the file
    // is announced once and not on every frame.
    EXPECT_EQ(Stack(run.Dump("end")), std::vector<std::string>{"ShowUpdate"});
}

TEST(UpdatePrompt, UpdateOpensTheStorePageOnAndroidAndLeavesThePromptOpen) {
    GameRun run("0");
    // Set before Play, so that the whole run behaves as on Android.
    run.platform = "android";
    ASSERT_EQ(run.Play("remote Version 2\nframes 3\nclick ShowUpdate/Content/Image/Update\n"
                       "frames 1\n"),
              app::kExitOk)
        << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(OpenedUrls(end), std::vector<std::string>{kStore});
    EXPECT_EQ(Stack(end), std::vector<std::string>{"ShowUpdate"});
}

TEST(UpdatePrompt, AMenuThatHasLeftItsSceneNoLongerListens) {
    GameRun run("0");
    // Version 3 is higher than the 1.01 that opens a prompt in the menu, so the missing prompt can
    // only come from having left the menu, not from the number.
    ASSERT_EQ(run.Play("frames 1\ncall MenuHandler.Level 2\nframes 2\nremote Version 3\n"
                       "frames 2\n"),
              app::kExitOk)
        << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(end["scene"]["index"], 1);
    EXPECT_EQ(Obj(end, "ShowUpdate"), nullptr);
}

// ============================================================================
// Sharing and the store page.
// ============================================================================

TEST(ShareAndRate, OnAndroidShareTheExactTextAndOpenTheStorePage) {
    GameRun run("0");
    run.platform = "android";
    ASSERT_EQ(run.Play("frames 1\nclick ShareButton\nclick RateButton\nframes 1\n"), app::kExitOk)
        << run.errors();
    const Json& end = run.Dump("end");
    // Equality with a one-element array means the text was shared exactly once. The adjacent
    // literals join into one string, and the store address follows the dash and space.
    EXPECT_EQ(end["platform"]["sharedTexts"],
              Json::array({"Plonkaroo : Play Plonkaroo the most addictive game of 2020 Download "
                           "for Android - " +
                           kStore}));
    // One address for two buttons: sharing passes its link as text, and only the rate button opens
    // the page.
    EXPECT_EQ(OpenedUrls(end), std::vector<std::string>{kStore});
    EXPECT_TRUE(Logged(end, "Share Game"));
    EXPECT_EQ(Clips(end), (std::vector<std::string>{"click", "click"}));
}

TEST(ShareAndRate, OnTheDesktopOnlyTheLogLineAndTheClick) {
    GameRun run("0");
    ASSERT_EQ(run.Play("frames 1\nclick ShareButton\nclick RateButton\nframes 1\n"), app::kExitOk)
        << run.errors();
    const Json& end = run.Dump("end");
    // With no platform set, both buttons still click and sharing still logs, but nothing is handed
    // to the platform.
    EXPECT_TRUE(end["platform"]["sharedTexts"].empty());
    EXPECT_TRUE(OpenedUrls(end).empty());
    EXPECT_TRUE(Logged(end, "Share Game"));
    EXPECT_EQ(Clips(end), (std::vector<std::string>{"click", "click"}));
}

// ============================================================================
// The coin label.
// ============================================================================

TEST(CoinLabel, ShowsABalanceChangedByTheNextFrame) {
    GameRun run("0");
    // The balance is changed through its stored preference, with no game action to announce it, so
    // the label has to notice by itself: 300 at first, 1234 one frame later. Both checks are in
    // the script, so a wrong label shows as a bad exit code with its message in errors().
    ASSERT_EQ(run.Play("frames 1\nexpect text Menu/Coins/Count == \"300\"\n"
                       "pref Vombleton 1234\nframes 1\nexpect text Menu/Coins/Count == \"1234\"\n"),
              app::kExitOk)
        << run.errors();
}

}  // namespace
