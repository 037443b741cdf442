// The menu's rewards, played through whole headless runs of the shipped
// game: the fortune wheel and the daily bonus, the coins-for-video panel,
// and the advertising facade between the ad network and the screens.
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/clock.h"
#include "engine/storage/prefs.h"
#include "game/menu/menu_handler.h"
#include "game/services/ad_manager.h"
#include "game/services/score_manager.h"
#include "game/services/stack_manager.h"
#include "tests/support/file_writes.h"
#include "tests/support/game_run.h"

namespace {

using namespace game_run;

constexpr const char* kPanel = "DailyBonus/Panel/Content/";
constexpr const char* kCoins = "PanelCoins/Content/Image/";
const std::string kNow = "2026-03-02T12:00:00";

std::string OpenBonus() {
    return "clock " + kNow + "\ncall DailyBonus.InitializeDailyBonus\nframes 2\n";
}

// The six preferences of a free spin taken `secondsAgo` before kNow.
std::string LastSpin(long long secondsAgo) {
    eng::LocalDateTime t = eng::ParseDateTime(kNow)->Plus(-secondsAgo);
    return "pref year " + std::to_string(t.year) + "\npref month " + std::to_string(t.month) +
           "\npref day " + std::to_string(t.day) + "\npref hour " + std::to_string(t.hour) +
           "\npref minit " + std::to_string(t.minute) + "\npref second " +
           std::to_string(t.second) + "\n";
}

const Json& Wheel(const Json& dump) {
    return Component(dump, "FortuneWheelManager");
}
float CircleAngle(const Json& dump) {
    const Json* c = Obj(dump, std::string(kPanel) + "Wheel/Circle");
    return c ? (*c)["rotation"].get<float>() : NAN;
}
int Coins(const Json& dump) {
    return dump["prefs"]["Vombleton"].get<int>();
}

// ============================================================================
// The fortune wheel. With seed 27 the first spin draws sector 45 and the
// second sector 360.
// ============================================================================

class WheelSpins : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        run_ = std::make_unique<GameRun>();
        run_->scene = "0";
        run_->seed = 27;
        std::string s = OpenBonus() + "dump @open\n";
        // The free spin: a click, then frames until the wheel stops.
        s += "click " + std::string(kPanel) + "BonusClaim\ndump @started\n";
        s += "frames 194\ndump @half\n";  // 195 frames of spin: t = 0.5
        s += "frames 194\ndump @lastSpinFrame\nframes 1\ndump @stopped\nframes 1\ndump @paid\n";
        s += "call FortuneWheelManager.TurnWheelPaid\ndump @paidStarted\nwait 6.6\n";
        status_ = run_->Play(s);
    }
    static void TearDownTestSuite() { run_.reset(); }
    void SetUp() override { ASSERT_EQ(status_, app::kExitOk) << run_->errors(); }
    static const Json& Dump(const std::string& name) { return run_->Dump(name); }
    static inline std::unique_ptr<GameRun> run_;
    static inline int status_ = -1;
};

TEST_F(WheelSpins, FirstSpinTurnsFromZeroToMinus1845InSixAndAHalfSecondsAndPaysFifty) {
    EXPECT_FLOAT_EQ(CircleAngle(Dump("open")), 0);
    const Json& started = Dump("started");
    EXPECT_EQ(Wheel(started)["_finalAngle"], -1845);
    EXPECT_EQ(Wheel(started)["_isStarted"], true);
    EXPECT_EQ(Coins(started), 300);
    // 389 frames in, the wheel is within a hair of the end; the 390th frame
    // (6.5 s, a little over in single precision) ends the spin and pays.
    EXPECT_NEAR(CircleAngle(Dump("lastSpinFrame")), -1845, 0.01);
    EXPECT_EQ(Wheel(Dump("lastSpinFrame"))["_isStarted"], true);
    EXPECT_EQ(Coins(Dump("lastSpinFrame")), 300);
    const Json& stopped = Dump("stopped");
    EXPECT_FLOAT_EQ(CircleAngle(stopped), -1845);
    EXPECT_EQ(Wheel(stopped)["_isStarted"], false);
    EXPECT_EQ(Wheel(stopped)["_startAngle"], -45);
    EXPECT_EQ(Coins(stopped), 350) << "paid at the end of the frame it stopped in";
    EXPECT_TRUE(Logged(stopped, "Award: 50 coins"));
}

TEST_F(WheelSpins, HalfwayThroughTheTimeTheWheelHasCoveredHalfItsTravel) {
    const Json& half = Dump("half");
    EXPECT_NEAR(Wheel(half)["_currentLerpRotationTime"].get<float>(), 3.25f, 1e-4);
    EXPECT_NEAR(CircleAngle(half), -1845 / 2.0, 0.01);
}

TEST_F(WheelSpins, SecondSpinStartsFromMinus45EndsAtMinus2160AndPaysThreeHundred) {
    const Json& started = Dump("paidStarted");
    EXPECT_EQ(Wheel(started)["_finalAngle"], -2160);
    EXPECT_EQ(Coins(started), 150) << "the paid spin took 200";
    const Json& end = Dump("end");
    EXPECT_FLOAT_EQ(CircleAngle(end), -2160);
    EXPECT_EQ(Wheel(end)["_startAngle"], 0);
    EXPECT_EQ(Coins(end), 450);
}

TEST_F(WheelSpins, AFreeSpinRecordsItsTimeAndSwitchesTheButtons) {
    const Json& open = Dump("open");
    EXPECT_TRUE(Active(Obj(open, std::string(kPanel) + "BonusClaim")));
    EXPECT_FALSE(Active(Obj(open, std::string(kPanel) + "PaidButton")));
    EXPECT_FALSE(open["prefs"].contains("year"));
    const Json& started = Dump("started");
    EXPECT_EQ(started["prefs"]["year"], 2026);
    EXPECT_EQ(started["prefs"]["hour"], 12);
    EXPECT_FALSE(Active(Obj(started, std::string(kPanel) + "BonusClaim")));
    EXPECT_TRUE(Active(Obj(open, std::string(kPanel) + "Claiming")));
    EXPECT_FALSE(Active(Obj(started, std::string(kPanel) + "Claiming")))
        << "the free spin is no longer ready once it turns";
    EXPECT_FALSE(Active(Obj(Dump("half"), std::string(kPanel) + "Claiming")));
    const Json* paid = Obj(started, std::string(kPanel) + "PaidButton");
    EXPECT_TRUE(Active(paid));
    EXPECT_EQ((*Comp(paid, "Button"))["interactable"], false) << "not while the wheel turns";
    const Json& stopped = Dump("stopped");
    EXPECT_EQ((*Comp(Obj(stopped, std::string(kPanel) + "PaidButton"), "Button"))["interactable"],
              true);
    EXPECT_TRUE(Active(Obj(stopped, std::string(kPanel) + "TimeRemaining")))
        << "after the award the countdown to the next free spin shows";
    // The paid spin leaves the time of the free one alone.
    EXPECT_EQ(Dump("end")["prefs"]["second"], started["prefs"]["second"]);
}

// Each rest angle, as the player sees it: the sector under the pointer.
TEST(WheelArt, EachRestAngleShowsTheCoinsItPays) {
    // Rest angle -> coins, and the sector label (its child index) that the
    // pointer then points at.
    const int coins[8] = {300, 50, 100, 300, 100, 300, 100, 50};
    GameRun run;
    run.scene = "0";
    std::string s = OpenBonus();
    ASSERT_EQ(run.Play(s + "dump @open\n"), app::kExitOk) << run.errors();
    const Json& open = run.Dump("open");
    for (int k = 0; k < 8; ++k) {
        // Sector k sits at 90 + 45k degrees on the disc; a rest angle of -45k
        // turns it to the top, under the pointer.
        const Json* label =
            Obj(open, std::string(kPanel) + "Wheel/Circle/Sector" + std::to_string(k));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ((*Comp(label, "Text"))["text"], std::to_string(coins[k])) << "sector " << k;
        const Json& pos = (*label)["anchoredPosition"];
        double dir =
            std::atan2(pos[1].get<double>(), pos[0].get<double>()) * 180 / std::numbers::pi;
        EXPECT_NEAR(std::remainder(dir - (90 + 45 * k), 360), 0, 0.01) << "sector " << k;
    }
}

struct PaidCase {
    int coins;
    bool spins;
};

class PaidSpin : public testing::TestWithParam<PaidCase> {};

TEST_P(PaidSpin, GoesAheadOnlyWithTwoHundredCoins) {
    const PaidCase& c = GetParam();
    GameRun run;
    run.scene = "0";
    // A spin taken an hour ago: the paid spin is the one on offer.
    std::string s = "ads ready\nclock " + kNow + "\npref Vombleton " + std::to_string(c.coins) +
                    "\n" + LastSpin(3600) + "wait 2\n" + OpenBonus() + "dump @before\n" +
                    "call FortuneWheelManager.TurnWheelPaid\nframes 1\ndump @after\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& before = run.Dump("before");
    const Json& after = run.Dump("after");
    EXPECT_TRUE(Active(Obj(before, std::string(kPanel) + "PaidButton")));
    EXPECT_EQ(Wheel(after)["_isStarted"], c.spins);
    EXPECT_EQ(Coins(after), c.spins ? c.coins - 200 : c.coins);
    EXPECT_EQ(after["ads"]["fullScreen"], c.spins ? "interstitial" : "none");
    EXPECT_EQ(after["ads"]["loads"]["interstitial"],
              before["ads"]["loads"]["interstitial"].get<int>() + (c.spins ? 1 : 0))
        << "no ad at all when the spin cannot be paid";
    EXPECT_EQ(after["prefs"]["hour"], before["prefs"]["hour"]);
}

INSTANTIATE_TEST_SUITE_P(Coins, PaidSpin,
                         testing::Values(PaidCase{200, true}, PaidCase{199, false}));

// ============================================================================
// The award of a spin is the player's from the moment the wheel starts: it
// is stored with the spin's price or the day's spin, and paid once, however
// the run goes on.
// ============================================================================

// The coins of the sector the wheel rests on after turning to `finalAngle`,
// as the art shows them (WheelArt above).
int CoinsAt(float finalAngle) {
    const int coins[8] = {300, 50, 100, 300, 100, 300, 100, 50};
    const int k = static_cast<int>(std::lround(-std::fmod(finalAngle, 360.f) / 45)) % 8;
    return coins[k];
}

Json PrefsOnDisk(const GameRun& run) {
    return Json::parse(ReadAll(run.data() / "prefs.json"));
}

struct LeaveCase {
    const char* name;
    bool paid;          // the paid spin, else the free one
    const char* leave;  // what the player does within the spin's 6.5 s
};

class LeaveMidSpin : public testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveMidSpin, TheAwardIsPaidOnceAndNeverLost) {
    const LeaveCase& c = GetParam();
    GameRun run;
    run.scene = "0";
    run.seed = 27;
    std::string s = "pref Vombleton 500\npref ScoreHint 1\n";
    if (c.paid) s += "clock " + kNow + "\n" + LastSpin(3600);
    s += OpenBonus();
    s += "click " + std::string(kPanel) + (c.paid ? "PaidButton" : "BonusClaim") + "\n";
    s += "dump @started\nframes 30\n" + std::string(c.leave) + "dump @left\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& started = run.Dump("started");
    ASSERT_EQ(Wheel(started)["_isStarted"], true);
    const int award = CoinsAt(Wheel(started)["_finalAngle"].get<float>());
    const int owed = 500 - (c.paid ? 200 : 0) + award;
    EXPECT_EQ(Coins(started), c.paid ? 300 : 500);
    // Whatever became of the wheel, the award is on disk once the run is over.
    Json disk = PrefsOnDisk(run);
    EXPECT_EQ(disk["Vombleton"], owed);
    EXPECT_FALSE(disk.contains("PendingAward"));
    if (!c.paid) {
        EXPECT_EQ(disk["year"], 2026) << "the day's spin is taken";
    }

    // The next run pays nothing more.
    ASSERT_EQ(run.Play("frames 2\n"), app::kExitOk) << run.errors();
    EXPECT_EQ(Coins(run.Dump("end")), owed);
}

INSTANTIATE_TEST_SUITE_P(
    Spins, LeaveMidSpin,
    testing::Values(
        LeaveCase{"FreeThenTheRunEnds", false, ""}, LeaveCase{"PaidThenTheRunEnds", true, ""},
        // The back key closes the wheel; a second one asks to quit.
        LeaveCase{
            "FreeThenQuitYes", false,
            "back\nframes 1\nback\nframes 1\nclick Confirmation/Content/Image/Yes\nframes 1\n"},
        LeaveCase{
            "PaidThenQuitYes", true,
            "back\nframes 1\nback\nframes 1\nclick Confirmation/Content/Image/Yes\nframes 1\n"},
        LeaveCase{"FreeThenScoreButton", false, "click ScoreButton\nframes 3\n"},
        LeaveCase{"PaidThenScoreButton", true, "click ScoreButton\nframes 3\n"}),
    [](const testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

// A run killed within the spin leaves the award stored as pending: the next
// start pays it, once.
TEST(PendingAward, ARunKilledMidSpinIsPaidAtTheNextStartOnce) {
    GameRun run;
    run.scene = "0";
    fs::create_directories(run.data());
    std::ofstream(run.data() / "prefs.json")
        << R"({"Vombleton": 300, "HighScore": 0, "PendingAward": 100})";
    ASSERT_EQ(run.Play("frames 2\ndump @first\n"), app::kExitOk) << run.errors();
    const Json& first = run.Dump("first");
    EXPECT_EQ(Coins(first), 400);
    EXPECT_FALSE(first["prefs"].contains("PendingAward"));
    EXPECT_TRUE(Logged(first, "Award from the last run: 100 coins"));
    ASSERT_EQ(run.Play("frames 2\n"), app::kExitOk) << run.errors();
    EXPECT_EQ(Coins(run.Dump("end")), 400);
}

// Each write of prefs.json is whole (the crash-safe writer); what goes
// together must go in one of them. A crash between two writes of the day's
// spin would leave a torn date, or the spin taken without its award.
TEST(PendingAward, TheFreeSpinIsOneWriteAndItsPaymentAnother) {
    auto writesOf = [](const std::string& spin) {
        GameRun run;
        run.scene = "0";
        run.seed = 27;
        fs::create_directories(run.data());
        FileWrites writes(run.data());
        EXPECT_TRUE(writes.watching());
        std::string s = OpenBonus() + spin + "wait 7\ndump @after\n";
        EXPECT_EQ(run.Play(s), app::kExitOk) << run.errors();
        if (!spin.empty()) {
            EXPECT_EQ(Coins(run.Dump("after")), 350);
        }
        return writes.Count("prefs.json");
    };
    const long without = writesOf("");
    const long with = writesOf("click " + std::string(kPanel) + "BonusClaim\n");
    EXPECT_EQ(with - without, 2) << "the day's spin with its award, then the payment";
}

// ============================================================================
// The daily bonus: which face the panel shows, and the countdown.
// ============================================================================

struct CountdownCase {
    const char* name;
    long long secondsAgo;  // the last free spin, before the clock's time (negative: after it)
    double waitFirst;      // seconds of the run before the panel opens
    bool due;
    std::string firstText;  // the countdown's first text ("" when due)
};

class Countdown : public testing::TestWithParam<CountdownCase> {};

TEST_P(Countdown, OpensWithTheRightFace) {
    const CountdownCase& c = GetParam();
    GameRun run;
    run.scene = "0";
    std::string s = "clock " + kNow + "\n" + LastSpin(c.secondsAgo);
    s += "wait " + std::to_string(c.waitFirst) + "\n";
    s += "call DailyBonus.InitializeDailyBonus\nframes 2\ndump @open\nwait 1.1\ndump @stepped\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& open = run.Dump("open");
    EXPECT_EQ(Active(Obj(open, std::string(kPanel) + "Claiming")), c.due);
    EXPECT_EQ(Active(Obj(open, std::string(kPanel) + "BonusClaim")), c.due);
    EXPECT_EQ(Active(Obj(open, std::string(kPanel) + "TimeRemaining")), !c.due);
    EXPECT_EQ(Active(Obj(open, std::string(kPanel) + "PaidButton")), !c.due);
    if (c.due) return;
    const Json& stepped = run.Dump("stepped");
    EXPECT_EQ((*Comp(Obj(stepped, std::string(kPanel) + "TimeRemaining"), "Text"))["text"],
              c.firstText);
}

INSTANTIATE_TEST_SUITE_P(
    LastSpin, Countdown,
    testing::Values(
        CountdownCase{"ThreeHoursTwentyAndAQuarter", 3 * 3600 + 20 * 60 + 15, 0, false, "20:39:44"},
        CountdownCase{"ThirtySecondsShortOfADay", 23 * 3600 + 59 * 60 + 30, 0, false, "0:0:29"},
        CountdownCase{"ADayAndHalfASecond", 24 * 3600, 0.5, true, ""},
        CountdownCase{"HalfASecondShortOfADay", 24 * 3600 - 1, 0.5, false, "0:0:0"},
        // The clock went back: the stored time counts as now.
        CountdownCase{"TwoHoursInTheFuture", -2 * 3600, 0, false, "23:59:59"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Countdown, ATimeInTheFutureIsStoredAsNowAndTheNextSpinComesADayLater) {
    GameRun run;
    run.scene = "0";
    std::string s = "clock " + kNow + "\n" + LastSpin(-5 * 3600) + OpenBonus() + "dump @open\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& open = run.Dump("open");
    EXPECT_EQ(open["prefs"]["day"], 2);
    EXPECT_EQ(open["prefs"]["hour"], 12) << "the stored time became the clock's";
    const Json& bonus = Component(open, "DailyBonus");
    EXPECT_EQ(bonus["hourRemain"], 23);
    EXPECT_LE(bonus["hourRemain"].get<int>(), 23);
}

TEST(Countdown, AtZeroTheFreeSpinComesAtTheNextStepAndClosingStopsIt) {
    GameRun run;
    run.scene = "0";
    // 23 h 59 min 58 s ago: the count starts at 0:0:1.
    std::string s = "clock " + kNow + "\n" + LastSpin(24 * 3600 - 2) + OpenBonus();
    s += "dump @open\nwait 2.1\ndump @due\ncall DailyBonus.CloseBonusPanel\nframes 1\ndump "
         "@closed\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    EXPECT_EQ(Component(run.Dump("open"), "DailyBonus")["secondRemain"], 1);
    const Json& due = run.Dump("due");
    EXPECT_TRUE(Active(Obj(due, std::string(kPanel) + "BonusClaim")));
    EXPECT_TRUE(Logged(due, "Welcome back, here's a prize for you!"));
    const Json& closed = run.Dump("closed");
    EXPECT_FALSE(Active(Obj(closed, "DailyBonus/Panel")));
    EXPECT_EQ(Component(closed, "DailyBonus")["showTimeCounter"], false);
}

// ============================================================================
// Coins for a video.
// ============================================================================

TEST(CoinsForVideo, AWatchedVideoPaysOneHundredOnceAndThePanelClosesOneAndAHalfSecondsLater) {
    GameRun run;
    run.scene = "0";
    std::string s = "ads ready\nvideo watch\nwait 2\ncall MenuHandler.TapOnVideoBtn\n";
    s += "dump @tapped\nframes 1\ndump @built\n";
    s += "click " + std::string(kCoins) + "PanelLoadAd/ButtonAds\ndump @showing\n";
    // 5 s of video; the reward and the close come in the same frame.
    s += "frames 298\ndump @lastVideoFrame\nframes 1\ndump @rewarded\n";
    s += "frames 89\ndump @beforeClose\nframes 1\ndump @closed\nwait 1\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();

    EXPECT_EQ(Obj(run.Dump("tapped"), "PanelCoins"), nullptr) << "built one frame later";
    const Json& built = run.Dump("built");
    ASSERT_NE(Obj(built, "PanelCoins"), nullptr);
    EXPECT_EQ(Stack(built), std::vector<std::string>{"PanelCoins"});
    EXPECT_EQ((*Comp(Obj(built, std::string(kCoins) + "PanelLoadAd/TextAds"), "Text"))["text"],
              "Watch video and earn 100 coins");
    EXPECT_TRUE(Logged(built, "RewardLoaded"));

    EXPECT_EQ(run.Dump("showing")["ads"]["fullScreen"], "rewardedVideo");
    EXPECT_EQ(Coins(run.Dump("lastVideoFrame")), 300);
    const Json& rewarded = run.Dump("rewarded");
    EXPECT_EQ(Coins(rewarded), 400);
    EXPECT_EQ(rewarded["ads"]["fullScreen"], "none");
    EXPECT_TRUE(Active(Obj(rewarded, std::string(kCoins) + "PanelRewarded")));
    EXPECT_FALSE(Active(Obj(rewarded, std::string(kCoins) + "PanelLoadAd")));
    EXPECT_EQ(Component(rewarded, "MenuHandler")["isVideoOngoing"], false);

    EXPECT_NE(Obj(run.Dump("beforeClose"), "PanelCoins"), nullptr);
    const Json& closed = run.Dump("closed");
    EXPECT_EQ(Obj(closed, "PanelCoins"), nullptr) << "1.5 s after the reward";
    EXPECT_TRUE(Stack(closed).empty());
    EXPECT_EQ(Cues(closed, "click").size(), Cues(run.Dump("beforeClose"), "click").size() + 1);
    const Json& end = run.Dump("end");
    EXPECT_EQ(Coins(end), 400) << "one reward for one video";
    EXPECT_EQ(Obj(end, "Confirmation"), nullptr);
}

TEST(CoinsForVideo, ASkippedVideoWithAnotherLoadedRestoresTheOfferAndClosesSixTenthsLater) {
    GameRun run;
    run.scene = "0";
    // Loads come from the cache at once, so the next video is there as the first closes.
    fs::create_directories(run.data());
    std::ofstream(run.data() / "settings.json") << R"({"adNetwork": {"loadSeconds": 0}})";
    std::string s = "ads ready\nvideo skip\nframes 2\ncall MenuHandler.TapOnVideoBtn\nframes 1\n";
    s += "click " + std::string(kCoins) + "PanelLoadAd/ButtonAds\ndump @skipped\n";
    s += "frames 35\ndump @beforeClose\nframes 1\ndump @closed\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& skipped = run.Dump("skipped");
    EXPECT_EQ(skipped["ads"]["fullScreen"], "none");
    EXPECT_EQ(Coins(skipped), 300);
    EXPECT_TRUE(Active(Obj(skipped, std::string(kCoins) + "PanelLoadAd")));
    EXPECT_FALSE(Active(Obj(skipped, std::string(kCoins) + "PanelRewarded")));
    EXPECT_EQ((*Comp(Obj(skipped, std::string(kCoins) + "PanelLoadAd/TextAds"), "Text"))["text"],
              "Watch video and earn 100 coins");
    EXPECT_EQ((*Comp(Obj(skipped, std::string(kCoins) + "PanelLoadAd/ButtonAds"),
                     "Button"))["interactable"],
              true);
    EXPECT_NE(Obj(run.Dump("beforeClose"), "PanelCoins"), nullptr);
    EXPECT_EQ(Obj(run.Dump("closed"), "PanelCoins"), nullptr) << "0.6 s after the skip";
    EXPECT_EQ(Coins(run.Dump("end")), 300);
}

TEST(CoinsForVideo, WithNoVideoLoadedTheButtonCannotBePressedAndBackCloses) {
    GameRun run;
    run.scene = "0";
    std::string s = "call MenuHandler.TapOnVideoBtn\ncall MenuHandler.TapOnVideoBtn\nframes 2\n";
    s += "dump @open\nclick " + std::string(kCoins) + "PanelLoadAd/ButtonAds\nframes 1\n";
    s += "dump @pressed\nback\nframes 1\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& open = run.Dump("open");
    EXPECT_EQ(Stack(open), std::vector<std::string>{"PanelCoins"}) << "two taps, one panel";
    EXPECT_EQ(Cues(open, "click").size(), 2u) << "each tap clicks";
    EXPECT_EQ((*Comp(Obj(open, std::string(kCoins) + "PanelLoadAd/TextAds"), "Text"))["text"],
              "There is no video loaded at this time");
    EXPECT_EQ(
        (*Comp(Obj(open, std::string(kCoins) + "PanelLoadAd/ButtonAds"), "Button"))["interactable"],
        false);
    EXPECT_EQ(run.Dump("pressed")["ads"]["fullScreen"], "none");
    const Json& end = run.Dump("end");
    EXPECT_EQ(Obj(end, "PanelCoins"), nullptr);
    EXPECT_EQ(Obj(end, "Confirmation"), nullptr);
}

// The timed close after a video acts only on its own panel: closed by hand,
// or under another panel, it is left alone (and no quit question opens).
TEST(CoinsForVideo, TheTimedCloseLeavesTheStackAloneWhenThePanelIsNoLongerOnTop) {
    GameRun run;
    run.scene = "0";
    std::string s = "ads ready\nvideo watch\nwait 2\ncall MenuHandler.TapOnVideoBtn\nframes 1\n";
    s += "click " + std::string(kCoins) + "PanelLoadAd/ButtonAds\nwait 5.05\n";
    s += "dump @rewarded\nback\nframes 1\ndump @closedByHand\nwait 2\n";
    s += "dump @afterTimedClose\n";
    // Again, with the settings panel opened over the rewarded view.
    s += "video watch\nwait 3\ncall MenuHandler.TapOnVideoBtn\nframes 1\n";
    s += "click " + std::string(kCoins) + "PanelLoadAd/ButtonAds\nwait 5.05\n";
    s += "call MenuHandler.CreateSettingPanel\nwait 2\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    EXPECT_EQ(Coins(run.Dump("rewarded")), 400);
    EXPECT_EQ(Obj(run.Dump("closedByHand"), "PanelCoins"), nullptr);
    const Json& after = run.Dump("afterTimedClose");
    EXPECT_EQ(Obj(after, "Confirmation"), nullptr) << "no quit question by itself";
    EXPECT_TRUE(Stack(after).empty());
    const Json& end = run.Dump("end");
    EXPECT_EQ(Coins(end), 500);
    EXPECT_EQ(Stack(end), (std::vector<std::string>{"PanelCoins", "SettingPanel"}))
        << "the settings panel on top stays open";
}

// ============================================================================
// The facade.
// ============================================================================

// Callbacks come on the network's thread and only set flags; the outcome
// reaches the menu in the facade's frame step, on this thread.
TEST(AdFacade, CallbacksOnlySetFlagsAndTheDispatchCallsTheScreenInTheFrame) {
    eng::ads::AdNetwork::Reset();
    eng::Prefs::DeleteAll();
    eng::ads::AdNetwork::SetFill(eng::ads::AdNetwork::Fill::Ready);
    eng::ads::AdNetwork::SetLoadDelay(0);
    eng::ads::AdNetwork::SetVideoLength(1);
    {
        eng::World world;
        eng::Object& managers = world.CreateObject("Managers");
        auto* coins = managers.AddComponent<game::ScoreManager>();
        auto* stack = managers.AddComponent<game::StackManager>();
        managers.AddComponent<game::MenuHandler>();
        auto* ads = managers.AddComponent<game::AdManager>();
        world.Frame(1.0 / 60);
        eng::ads::AdNetwork::Advance(0);
        ASSERT_TRUE(ads->IsRewardVideoAdLoaded());
        ASSERT_EQ(coins->GetCurrentScore(), 300);

        eng::ads::AdNetwork::SetNextVideoEnd(eng::ads::AdNetwork::VideoEnd::Watch);
        ads->ShowRewardVideo();
        eng::ads::AdNetwork::Advance(1.5);  // reward and close, delivered off this thread
        EXPECT_NE(eng::ads::AdNetwork::deliveryThread(), std::this_thread::get_id());
        EXPECT_TRUE(*game::AdManager::isAdWatched);
        EXPECT_FALSE(*game::AdManager::isAdSkipped);
        EXPECT_EQ(coins->GetCurrentScore(), 300) << "no screen was called from the callbacks";

        world.Frame(1.0 / 60);
        EXPECT_FALSE(*game::AdManager::isAdWatched);
        EXPECT_EQ(coins->GetCurrentScore(), 400);
        world.Frame(1.0 / 60);
        EXPECT_EQ(coins->GetCurrentScore(), 400) << "one outcome per video";

        // A keep-playing request left over with no result screen to take it
        // is withdrawn, and the menu gets the video.
        eng::ads::AdNetwork::Advance(0);
        ASSERT_TRUE(ads->IsRewardVideoAdLoaded());
        stack->IsKeepPlaying = true;
        eng::ads::AdNetwork::SetNextVideoEnd(eng::ads::AdNetwork::VideoEnd::Watch);
        ads->ShowRewardVideo();
        eng::ads::AdNetwork::Advance(1.5);
        world.Frame(1.0 / 60);
        EXPECT_FALSE(stack->IsKeepPlaying);
        EXPECT_EQ(coins->GetCurrentScore(), 500);
    }
    eng::ads::AdNetwork::Reset();
    eng::Prefs::DeleteAll();
}

// A failed load is asked for again after 1 s, 2 s, 4 s... not at once; the
// banner made by a retry has its handlers, so it shows once ads are back.
TEST(AdFacade, FailedLoadsRetryWithAGrowingDelayAndTheRetriedBannerShows) {
    GameRun run;
    run.scene = "0";
    fs::create_directories(run.data());
    std::ofstream(run.data() / "settings.json") << R"({"adNetwork": {"loadSeconds": 0.5}})";
    std::string s = "ads fail\n";
    // Loads fail at 0.5 s; retries at 1.5 (fails at 2), 4 (4.5), 8.5 (9).
    s += "wait 1.45\ndump @a\nwait 0.1\ndump @b\nwait 2.4\ndump @c\nwait 0.15\ndump @d\n";
    s += "ads ready\nwait 5\ndump @e\nwait 4\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    auto loads = [&](const char* d) { return run.Dump(d)["ads"]["loads"]["banner"].get<int>(); };
    EXPECT_EQ(loads("a"), 1);
    EXPECT_EQ(loads("b"), 2) << "the first retry after 1 s";
    EXPECT_EQ(loads("c"), 2);
    EXPECT_EQ(loads("d"), 3) << "the second after 2 s more";
    EXPECT_EQ(Component(run.Dump("d"), "AdManager")["bannerHandlers"], 1);
    EXPECT_EQ(run.Dump("d")["ads"]["banner"], false);
    const Json& end = run.Dump("end");
    EXPECT_EQ(end["ads"]["banner"], true) << "a banner from a retry shows when it loads";
    EXPECT_EQ(Component(end, "AdManager")["bannerRetryDelay"], 1) << "reset by the success";
    EXPECT_EQ(Component(end, "AdManager")["IsRewardVideoAdLoaded"], true);
}

TEST(AdFacade, HeadlessRunsStartWithNoAdsAndAFullScreenAdTakesThePlayersInput) {
    GameRun quiet;
    quiet.scene = "0";
    ASSERT_EQ(quiet.Play("wait 5\n"), app::kExitOk) << quiet.errors();
    const Json& q = quiet.Dump("end");
    EXPECT_EQ(q["ads"]["fill"], "none");
    EXPECT_EQ(q["ads"]["banner"], false);
    EXPECT_EQ(Component(q, "AdManager")["IsRewardVideoAdLoaded"], false);

    // The back key closes the interstitial instead of asking to quit; the
    // next back key reaches the game.
    GameRun run;
    run.scene = "0";
    std::string s = "ads ready\nwait 2\ncall AdManager.ShowInterstitial\nframes 1\ndump @shown\n";
    s += "press 640 360\nframes 1\nrelease\nframes 1\nback\nframes 1\ndump @closed\n";
    s += "back\nframes 1\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    EXPECT_EQ(run.Dump("shown")["ads"]["fullScreen"], "interstitial");
    const Json& closed = run.Dump("closed");
    EXPECT_EQ(closed["ads"]["fullScreen"], "none");
    EXPECT_EQ(Obj(closed, "Confirmation"), nullptr) << "the game got neither back nor the press";
    EXPECT_EQ(Cues(closed, "click").size(), 0u);
    EXPECT_NE(Obj(run.Dump("end"), "Confirmation"), nullptr);
}

}  // namespace

namespace {

// The game waits behind a full-screen ad, as a phone keeps it in the
// background: the paid spin's wheel turns only once the interstitial closes.
TEST(AdFacade, TheGameWaitsBehindAFullScreenAd) {
    GameRun run;
    run.scene = "0";
    std::string s = "ads ready\nclock " + kNow + "\n" + LastSpin(3600) + "wait 2\n" + OpenBonus();
    s += "call FortuneWheelManager.TurnWheelPaid\nframes 1\nwait 2\ndump @covered\n";
    s += "back\nwait 1\ndump @closed\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& covered = run.Dump("covered");
    EXPECT_EQ(covered["ads"]["fullScreen"], "interstitial");
    EXPECT_EQ(Wheel(covered)["_currentLerpRotationTime"], 0);
    const Json& closed = run.Dump("closed");
    EXPECT_EQ(closed["ads"]["fullScreen"], "none");
    EXPECT_NEAR(Wheel(closed)["_currentLerpRotationTime"].get<float>(), 1.0, 0.02);
}

}  // namespace

// The menu's two reward buttons, pressed with the pointer as a player does:
// the daily bonus opens its panel (its close button shuts it), and coins for
// a video builds its panel a frame after the tap.
TEST(MenuRewardButtons, OpenTheirPanelsWhenPressed) {
    GameRun run;
    run.scene = "0";
    std::string s =
        "frames 5\n"
        "press 68 158\nframes 1\nrelease\nwait 0.5\n"
        "expect object DailyBonus/Panel active\n"
        "click DailyBonus/Panel/Content/CloseBtn\nwait 0.5\n"
        "expect object DailyBonus/Panel inactive\n"
        "press 68 274\nframes 1\nrelease\nwait 0.5\n"
        "expect object PanelCoins active\n"
        "expect text PanelCoins/Content/Image/PanelLoadAd/TextAds == \"There is no video loaded at "
        "this time\"\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
}
