// Level mode and its menus, played through whole headless runs of the
// shipped game: a script presses, drags and clicks the way a player would,
// and the dumps taken during and after the run show what the game did.
//
// A frame under the sanitizers is slow, so runs that several checks share
// are made once per suite.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "tests/support/file_writes.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace game_run;

// Player input on the level scene. The ball waits at (-6, -1.82); the band
// centre is (-6, -1.784).
constexpr std::string_view kBallArrives = "wait 0.6\n";
// Bursts level 1's pot at (4, -3.55).
constexpr std::string_view kThrowAtPot =
    "wpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\nwmove -6.927 -2.277\nframes 3\n"
    "release\n";
// Pulled to the right: the ball flies left into the out-of-field trigger.
constexpr std::string_view kThrowLeft =
    "wpress -6 -1.82\nframes 1\nwmove -4.8 -1.9\nframes 2\nrelease\n";
// A full pull at 45 degrees: high over the pot, landing at about x = 14.
constexpr std::string_view kThrowFar =
    "wpress -6 -1.82\nframes 1\nwmove -6.85 -2.634\nframes 2\nrelease\n";

// The text of the label at `path` (or of its child "Text").
std::string TextOf(const Json& dump, std::string_view path) {
    // The object itself is asked for a label first, then its child "Text". If neither has one, the
    // returned marker carries the path, so a failed comparison names the missing label and no null
    // is dereferenced.
    const Json* o = Obj(dump, path);
    const Json* t = Comp(o, "Text");
    if (!t && o) t = Comp(Obj(dump, std::string(path) + "/Text"), "Text");
    return t ? (*t)["text"].get<std::string>() : "(no label at " + std::string(path) + ")";
}

// The lose pop-up's buttons left of and right of its middle by the same
// distance.
void ExpectEvenButtons(const Json& dump) {
    const Json* content = Obj(dump, "WinOrLosePopup/Content");
    const Json* home = Obj(dump, "WinOrLosePopup/Content/Image/Home");
    const Json* replay = Obj(dump, "WinOrLosePopup/Content/Image/Replay");
    // In a helper function ASSERT returns only from the helper. The calling test goes on with its
    // own checks after a failure here.
    ASSERT_TRUE(content && home && replay);
    float middle = (*content)["position"][0].get<float>();
    // Both sides are signed offsets: with the middle at 5, Home at 3 and Replay at 7, each side is
    // -2. Float positions are compared with a small tolerance.
    EXPECT_NEAR((*home)["position"][0].get<float>() - middle,
                middle - (*replay)["position"][0].get<float>(), 1e-3);
    // Equal offsets alone would also hold for swapped buttons or for two buttons stacked in the
    // middle. Requiring Home strictly left rules out both.
    EXPECT_LT((*home)["position"][0].get<float>(), middle);
}

// A won replay of a list level has no Next: its lone Menu button sits in the
// middle of the pop-up.
TEST(ReplayWin, TheLoneMenuButtonIsCentred) {
    GameRun run("0");
    // The progress file is written before the game runs, and an ofstream does not create folders,
    // so the data folder has to be made first.
    fs::create_directories(run.data());
    // One star already on record for level 1 makes the coming win a replay. The unnamed stream
    // closes at the end of this statement, so the text is on disk before Play starts.
    std::ofstream(run.progressFile()) << "<Data><Level-1>1</Level-1></Data>";
    std::string s = "frames 1\nclick LevelsButton\nframes 1\nclick \"Scroll Rect/Level-1\"\n";
    // Five seconds cover the whole win sequence: the pop-up at about 2 s, the first star 1 s later
    // and two more at 0.3 s intervals make about 3.6 s, and the buttons appear only after that.
    s += "frames 2\n" + std::string(kBallArrives) + std::string(kThrowAtPot) + "wait 5\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& end = run.Dump("end");
    // Precondition of the checks below: the level was entered from the list. A campaign win does
    // show Next, so the test would otherwise look at the wrong case.
    ASSERT_EQ(Component(end, "StackManager")["LocalLevel"], true);
    const Json* content = Obj(end, "WinOrLosePopup/Content");
    const Json* home = Obj(end, "WinOrLosePopup/Content/Image/Home");
    ASSERT_TRUE(content && Active(home)) << "the level must be won";
    EXPECT_FALSE(Active(Obj(end, "WinOrLosePopup/Content/Image/Next")));
    EXPECT_NEAR((*home)["position"][0].get<float>(), (*content)["position"][0].get<float>(), 1e-3);
}

// ============================================================================
// A one-pot level won with the first of three balls.
// ============================================================================

class FirstBallWin : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The script is played once for the whole suite. Its status is only stored here; SetUp
        // checks it, so each test reports a failed run together with the run's errors.
        run_ = std::make_unique<GameRun>();
        std::string s = std::string(kBallArrives) + std::string(kThrowAtPot);
        // The pop-up opens about 2 s in; dumps bracket the stars' moves.
        s += "wait 2.2\n";
        // Stars start 18 frames apart and the dumps are 9 frames apart, so about two dumps fall
        // between one star and the next.
        for (int i = 0; i < 9; ++i) s += "frames 9\ndump @stars" + std::to_string(i) + "\n";
        // "settled" is taken just before the back key and "end" follows one frame after it, so
        // comparing the two shows what the key alone did.
        s += "wait 0.5\ndump @settled\nback\nframes 1\n";
        status_ = run_->Play(s);
    }
    static void TearDownTestSuite() { run_.reset(); }
    // A fatal failure in SetUp makes gtest skip the test body, so no test reads dumps of a run
    // that did not finish properly.
    void SetUp() override { ASSERT_EQ(status_, app::kExitOk) << run_->errors(); }

    static const Json& Dump(const std::string& name) { return run_->Dump(name); }
    // The run and its status are static because gtest builds a new fixture object for each test,
    // while the one run has to outlive them all until TearDownTestSuite.
    static inline std::unique_ptr<GameRun> run_;
    static inline int status_ = -1;
};

TEST_F(FirstBallWin, RecordsThreeStarsAndAdvancesTheCampaign) {
    const Json& end = Dump("end");
    EXPECT_EQ(Component(end, "GameManager")["CurrentGameState"], "Won");
    // The step from level 1 to level 2 must show in two places: the saved preference and the
    // StackManager's own index.
    EXPECT_EQ(end["prefs"]["CurrentLevel"], 2);
    EXPECT_EQ(Component(end, "StackManager")["LevelIndex"], 2);
    EXPECT_EQ(Cues(end, "success").size(), 1u);
    EXPECT_TRUE(Active(Obj(end, "Canvas/HUD/Result")));
    std::string xml = ReadAll(run_->progressFile());
    // Level 1 was won with the first of its three balls, which is worth three stars.
    EXPECT_NE(xml.find("<Level-1>3</Level-1>"), std::string::npos) << xml;
}

TEST_F(FirstBallWin, StarsFlyInAtOneSecondIntervalsOfThreeTenthsThenTheButtonsShow) {
    const Json& end = Dump("end");
    // The frame numbers of the sound cues are the clock of this test. "pop" marks the opening of
    // the pop-up and each "star" cue marks the frame c[i] in which star i sets off; the dumps are
    // then judged by their distance from those frames.
    std::vector<const Json*> pop = Cues(end, "pop");
    std::vector<const Json*> stars = Cues(end, "star");
    ASSERT_EQ(pop.size(), 1u);
    ASSERT_EQ(stars.size(), 3u);
    int opened = (*pop[0])["frame"];
    int c[3] = {(*stars[0])["frame"], (*stars[1])["frame"], (*stars[2])["frame"]};
    // 1 s after the pop-up starts (its first frame may be the one after it is made).
    EXPECT_GE(c[0] - opened, 60);
    EXPECT_LE(c[0] - opened, 61);
    // At 60 frames a second 0.3 s is 18 frames: a first star at frame 220 puts the others at 238
    // and 256.
    EXPECT_EQ(c[1] - c[0], 18) << "0.3 s between stars";
    EXPECT_EQ(c[2] - c[1], 18);

    const std::string stars_at = "WinOrLosePopup/Content/Stars/";
    // These count the position checks really made. If the timing shifted so that no dump caught a
    // waiting star, the loop would pass without having tested anything; the two checks after it
    // prevent that.
    int checked_start = 0, checked_slot = 0;
    // The tenth round, d = 9, reads "settled", when the stars should have landed.
    for (int d = 0; d <= 9; ++d) {
        const Json& dump = Dump(d < 9 ? "stars" + std::to_string(d) : "settled");
        int frame = dump["frame"];
        // A dump taken before the pop-up exists has no stars to look at and is skipped.
        if (!Obj(dump, "WinOrLosePopup")) continue;
        for (int i = 0; i < 3; ++i) {
            std::string n = std::to_string(i + 1);
            const Json* star = Obj(dump, stars_at + "ActualStar" + n);
            const Json* slot = Obj(dump, stars_at + "Star" + n);
            ASSERT_TRUE(star && slot) << "frame " << frame;
            const Json* sparkle = Obj(dump, stars_at + "ActualStar" + n + "/StarParticle");
            // The sparkle must exist while its star is fresh and be gone about a second later. For
            // a star starting at frame 220 it is required in frames 222 to 278 and forbidden up to
            // 220 and from 282 on. The frames between are left open, as it may appear or vanish a
            // frame early or late.
            if (frame > c[i] + 1 && frame < c[i] + 59) {
                EXPECT_NE(sparkle, nullptr) << "star " << n << " sparkles, frame " << frame;
            }
            if (frame <= c[i] || frame > c[i] + 61) {
                EXPECT_EQ(sparkle, nullptr) << "star " << n << " frame " << frame;
            }
            // Up to its cue a star waits at height 760; from 19 frames after it, one more than the
            // 18 of the flight, it must be in its slot. Frames c[i] + 1 to c[i] + 18 are in flight
            // and are not checked for position.
            if (frame <= c[i]) {
                EXPECT_EQ((*star)["anchoredPosition"][1], 760)
                    << "star " << n << " frame " << frame;
                ++checked_start;
            } else if (frame >= c[i] + 19) {
                // The comparison is exact, without a tolerance: a star has to end on the slot's
                // own position and not merely close to it.
                EXPECT_EQ((*star)["anchoredPosition"], (*slot)["anchoredPosition"])
                    << "star " << n << " frame " << frame;
                ++checked_slot;
            }
        }
        // The buttons appear once the third star has set off, not when it has landed. Comparing
        // with `shown` in each dump catches buttons that come too early as well as buttons that
        // stay hidden.
        bool shown = frame > c[2];
        EXPECT_EQ(Active(Obj(dump, "WinOrLosePopup/Content/Image/Home")), shown) << frame;
        EXPECT_EQ(Active(Obj(dump, "WinOrLosePopup/Content/Image/Next")), shown) << frame;
    }
    EXPECT_GT(checked_start, 2) << "the dumps must see stars before they fly";
    EXPECT_GT(checked_slot, 2) << "the dumps must see stars in their slots";
}

TEST_F(FirstBallWin, BackKeyOverTheWinPopupOnlyClicks) {
    const Json& before = Dump("settled");
    const Json& after = Dump("end");
    EXPECT_EQ(Stack(before), std::vector<std::string>{"WinOrLosePopup"});
    // The key press is heard as one more click, but the stack, the pop-up and the missing
    // confirmation below show that it changes nothing else.
    EXPECT_EQ(Cues(after, "click").size(), Cues(before, "click").size() + 1);
    EXPECT_EQ(Stack(after), std::vector<std::string>{"WinOrLosePopup"});
    EXPECT_TRUE(Active(Obj(after, "Canvas/HUD/WinOrLosePopup")));
    EXPECT_EQ(Obj(after, "Confirmation"), nullptr);
}

// ============================================================================
// Losing.
// ============================================================================

// Two pots: level 1's and one far up to the right. With seed 3 the first
// press highlights the far one, so the throw at level 1's pot is a wrong hit.
TEST(WrongPot, LosesWhenTheCameraIsBackWithoutTheResultLabel) {
    // The test replaces a level layout, so it works on a copy of the assets. The folder is
    // declared before the run and is therefore destroyed after it.
    TempFolder assets;
    fs::copy(kAssets, assets.path(), fs::copy_options::recursive);
    // Level1.json is already there from the copy above, and copy_file fails on an existing target
    // unless told to overwrite it.
    fs::copy_file(std::string(PLONK_TEST_DATA) + "/TwoPots.json",
                  assets.path() / "templates/Levels/Level1.json",
                  fs::copy_options::overwrite_existing);
    GameRun run;
    run.assets = assets.path().string();
    // The choice of the glowing pot is random, so the seed is fixed. If the way pots are chosen
    // changes, the highlight check below fails first and shows that a new seed is needed.
    run.seed = 3;
    // The goal line tells what to do before anything glows, and which pot to
    // break once one does.
    std::string s = std::string(kBallArrives) +
                    "expect text Canvas/HUD/Result/Text == \"Touch the ball: one pot will glow. "
                    "Break that one!\"\n"
                    "wpress -6 -1.82\nframes 1\ndump @pressed\nrelease\nframes 1\n"
                    "expect text Canvas/HUD/Result/Text == \"Break the glowing pot!\"\n";
    // The press and release before this made a pot glow without using up a ball: the ball was let
    // go 0.036 from the band centre, far below the pull of more than 1.0 that a throw needs. The
    // 1.7 s wait ends between the burst and the camera's return, and the further second lets the
    // game decide.
    s += std::string(kThrowAtPot) + "wait 1.7\ndump @burst\nwait 1\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();

    const Json& pressed = run.Dump("pressed");
    const Json* far = Obj(pressed, "PigPanel/FarPot");
    // These are asserted because the rest of the test has no meaning if the near pot is the
    // glowing one: the same throw would then be a correct hit.
    ASSERT_EQ((*Comp(far, "Image"))["sprite"], "pot_highlight") << "seed 3 highlights the far pot";
    ASSERT_EQ((*Comp(Obj(pressed, "PigPanel/Pot"), "Image"))["sprite"], "pot");

    // The pot has burst; the camera is still on its way back.
    const Json& burst = run.Dump("burst");
    ASSERT_EQ(Obj(burst, "PigPanel/Pot"), nullptr) << "the throw must have burst the near pot";
    // The camera rests at x = 0, so a position above 0 proves that this dump was taken while it
    // was still away.
    ASSERT_GT((*Obj(burst, "Main Camera"))["position"][0].get<float>(), 0.f);
    EXPECT_EQ(Component(burst, "GameManager")["WrongShoot"], true);
    EXPECT_EQ(Component(burst, "SlingShot")["CheckingAllCorrect"], Json::array({false}));
    // The burst pot has left the pot list by whichever name it is read; the
    // other pot is still in it.
    for (const auto& [type, field] :
         std::vector<std::pair<std::string, std::string>>{{"GameManager", "Pigs"},
                                                          {"GameProcess", "SelectedPig"},
                                                          {"SlingShot", "HighLightPigs"}}) {
        // Three components each show a list of pots under a name of their own. Each list must have
        // dropped the burst pot, because a leftover entry would refer to a destroyed object.
        const Json& pots = Component(burst, type)[field];
        ASSERT_EQ(pots.size(), 1u) << type << "." << field << ": " << pots.dump();
        // An entry is a string with the path of the object. The type is tested first because
        // get<std::string>() throws on a JSON null, which would end the test without the message.
        EXPECT_TRUE(pots[0].is_string() && pots[0].get<std::string>().ends_with("PigPanel/FarPot"))
            << type << "." << field << ": " << pots.dump();
    }
    EXPECT_EQ(Obj(burst, "WinOrLosePopup"), nullptr)
        << "nothing is decided before the camera is back";

    const Json& end = run.Dump("end");
    const Json& gm = Component(end, "GameManager");
    EXPECT_EQ(gm["CurrentGameState"], "Lost");
    // WrongShoot is set only while the loss is pending: true in the "burst" dump, false again once
    // the game is lost. LostToWrongPot, checked below, still holds the reason afterwards.
    EXPECT_EQ(gm["WrongShoot"], false);
    EXPECT_EQ(gm["currentBirdIndex"], 0) << "two balls were left";
    EXPECT_EQ(Stack(end), std::vector<std::string>{"WinOrLosePopup"});
    EXPECT_TRUE(Active(Obj(end, "WinOrLosePopup/Content/Image/Replay")));
    // The pop-up of a wrong hit offers Replay but not Continue, even though two balls were left.
    EXPECT_FALSE(Active(Obj(end, "WinOrLosePopup/Content/Image/Continue")));
    EXPECT_FALSE(Active(Obj(end, "Canvas/HUD/Result"))) << "a wrong hit does not show the result";
    EXPECT_EQ(gm["LostToWrongPot"], true);
    EXPECT_EQ(TextOf(end, "WinOrLosePopup/Content/Header/Title"), "Wrong pot!");
    EXPECT_NE(TextOf(end, "WinOrLosePopup/Content/Message").find("Only the glowing pot counts"),
              std::string::npos);
    ExpectEvenButtons(end);
    EXPECT_NE(Obj(end, "PigPanel/FarPot"), nullptr);
    EXPECT_EQ(Cues(end, "fail").size(), 1u);
    // A loss records nothing, so in a fresh data folder the progress file is not even created.
    EXPECT_FALSE(fs::exists(run.progressFile()));
}

// Three misses on level 1: two quick ones to the left, the last one high and
// far to the right, past the camera's reach.
class ThreeMisses : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Each throw to the left gets 0.5 s to end plus the 0.6 s of kBallArrives before the next
        // press, so that the next ball is waiting on the sling when it is pressed.
        run_ = std::make_unique<GameRun>();
        std::string s = std::string(kBallArrives) + std::string(kThrowLeft) + "wait 0.5\n";
        s += std::string(kBallArrives) + std::string(kThrowLeft) + "wait 0.5\n";
        s += std::string(kBallArrives) + std::string(kThrowFar);
        // One dump per frame, 100 in all, follows about 1.7 s of the third flight, long enough for
        // the ball to cross the camera's whole range.
        for (int i = 0; i < kFlightDumps; ++i)
            s += "frames 1\ndump @flight" + std::to_string(i) + "\n";
        // The loss is decided only after the last ball is done, so the run goes on a little before
        // the final dump.
        s += "wait 1.5\n";
        status_ = run_->Play(s);
    }
    static void TearDownTestSuite() { run_.reset(); }
    void SetUp() override { ASSERT_EQ(status_, app::kExitOk) << run_->errors(); }
    static constexpr int kFlightDumps = 100;
    static inline std::unique_ptr<GameRun> run_;
    static inline int status_ = -1;
};

TEST_F(ThreeMisses, LastBallMissedLosesAndShowsTheResult) {
    const Json& end = run_->Dump("end");
    const Json& gm = Component(end, "GameManager");
    EXPECT_EQ(Cues(end, "whoosh").size(), 3u) << "three throws";
    EXPECT_EQ(gm["CurrentGameState"], "Lost");
    // The index counts from 0, so 2 is the third and last ball.
    EXPECT_EQ(gm["currentBirdIndex"], 2);
    EXPECT_EQ(Stack(end), std::vector<std::string>{"WinOrLosePopup"});
    // Unlike after a wrong hit, the result label is shown when the balls run out.
    EXPECT_TRUE(Active(Obj(end, "Canvas/HUD/Result")));
    EXPECT_TRUE(Active(Obj(end, "WinOrLosePopup/Content/Image/Home")));
    EXPECT_EQ(gm["LostToWrongPot"], false);
    EXPECT_EQ(TextOf(end, "WinOrLosePopup/Content/Header/Title"), "Out of balls");
    ExpectEvenButtons(end);
    EXPECT_EQ(Cues(end, "fail").size(), 1u);
    EXPECT_EQ(Cues(end, "success").size(), 0u);
    EXPECT_NE(Obj(end, "PigPanel/Pot"), nullptr);
    // A loss leaves the campaign on level 1.
    EXPECT_EQ(end["prefs"]["CurrentLevel"], 1);
    EXPECT_FALSE(fs::exists(run_->progressFile()));
}

TEST_F(ThreeMisses, CameraFollowsTheBallWithinZeroToThirteen) {
    // These record on which side of the camera's limits the ball was seen. Without a sample below
    // 0 and one above 13, the clamping at that end would go untested.
    bool below = false, inside = false, above = false;
    for (int i = 0; i < kFlightDumps; ++i) {
        const Json& d = run_->Dump("flight" + std::to_string(i));
        const Json* ball = Obj(d, "BirdPanel/redBird2");
        const Json* cam = Obj(d, "Main Camera");
        ASSERT_NE(cam, nullptr);
        // Only frames in which the third ball, redBird2, exists and the camera is following it
        // count. Before and after that the camera moves by other rules.
        if (!ball || !Component(d, "CameraFollow")["IsFollowing"].get<bool>()) continue;
        float bx = X(ball);
        // The camera copies the ball's x between its limits: a ball at 5 puts it at 5, one at -3
        // leaves it at 0 and one at 15 holds it at 13.
        EXPECT_FLOAT_EQ(X(cam), std::clamp(bx, 0.f, 13.f)) << "ball at x " << bx;
        EXPECT_EQ((*cam)["position"][1], 0) << "height is kept";
        EXPECT_EQ((*cam)["position"][2], -10) << "depth is kept";
        below |= bx < 0;
        // The half unit of margin at each end makes sure that a sample counted as inside was
        // really followed and not just near a limit.
        inside |= bx > 0.5f && bx < 12.5f;
        above |= bx > 13;
    }
    EXPECT_TRUE(below && inside && above) << "the flight must cross all three ranges";
}

// ============================================================================
// The slingshot's release rules.
// ============================================================================

class SlingshotRelease : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        run_ = std::make_unique<GameRun>();
        // Both pulls use the same ball: the first is too short to throw it, so it returns and can
        // be pressed again. The band centre is at y = -1.784, so -2.784 is exactly 1.0 below it
        // and -4.784 is 3.0 below it.
        std::string s(kBallArrives);
        // Exactly 1.0 below the band centre.
        s += "wpress -6 -1.82\nframes 1\nwmove -6 -2.784\nframes 2\nrelease\nframes 1\n"
             "dump @released\nframes 6\ndump @back\n";
        // Three units below the centre.
        s += "wpress -6 -1.82\nframes 1\nwmove -6 -4.784\nframes 2\ndump @full\nrelease\n"
             "frames 1\n";
        status_ = run_->Play(s);
    }
    static void TearDownTestSuite() { run_.reset(); }
    void SetUp() override { ASSERT_EQ(status_, app::kExitOk) << run_->errors(); }
    static inline std::unique_ptr<GameRun> run_;
    static inline int status_ = -1;
};

TEST_F(SlingshotRelease, AtExactlyOneFromTheCentreTheBallSlidesBack) {
    const Json& released = run_->Dump("released");
    // One frame after the release the state is still UserPulling. It becomes Idle only when the
    // ball has arrived, which the "back" dump checks.
    EXPECT_EQ(Component(released, "SlingShot")["slingshotState"], "UserPulling");
    const Json* ball = Obj(released, "BirdPanel/redBird0");
    ASSERT_NE(ball, nullptr);
    // A kinematic body is not moved by gravity or forces: the ball is being slid back and has not
    // been handed to the physics.
    EXPECT_EQ((*Comp(ball, "Rigidbody2D"))["isKinematic"], true);
    EXPECT_GT((*ball)["position"][1].get<float>(), -2.784f) << "it is on its way back";

    // Back at the wait point and idle after d / 10 = 0.1 s.
    const Json& back = run_->Dump("back");
    // The dump comes 7 frames after the release, about 0.117 s, just past the 0.1 s the slide
    // takes.
    EXPECT_EQ(Component(back, "SlingShot")["slingshotState"], "Idle");
    const Json* rested = Obj(back, "BirdPanel/redBird0");
    // The ball comes to rest at its wait point, y = -1.82, which is slightly below the band centre
    // at -1.784.
    EXPECT_NEAR((*rested)["position"][0].get<float>(), -6, 1e-4);
    EXPECT_NEAR((*rested)["position"][1].get<float>(), -1.82, 1e-4);
    EXPECT_TRUE(Cues(back, "whoosh").empty()) << "no throw";
}

TEST_F(SlingshotRelease, PullFarBelowStopsAtTheReachAndLaunchesAtFullSpeed) {
    const Json* held = Obj(run_->Dump("full"), "BirdPanel/redBird0");
    ASSERT_NE(held, nullptr);
    // The pointer is 3.0 below the centre, but the ball is held at the reach of 1.2 in the same
    // direction, so at y = -2.984.
    EXPECT_NEAR((*held)["position"][0].get<float>(), -6, 1e-4);
    EXPECT_NEAR((*held)["position"][1].get<float>(), -1.784 - 1.2, 1e-4);

    const Json& end = run_->Dump("end");
    EXPECT_EQ(Component(end, "SlingShot")["slingshotState"], "BirdFlying");
    const Json* rb = Comp(Obj(end, "BirdPanel/redBird0"), "Rigidbody2D");
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ((*rb)["isKinematic"], false);
    // The ball leaves opposite to the pull. This pull was straight down, so there is no sideways
    // speed.
    EXPECT_NEAR((*rb)["velocity"][0].get<float>(), 0, 1e-3);
    EXPECT_NEAR((*rb)["velocity"][1].get<float>(), 20.16, 1e-3) << "14 x 1.2 x 1.2, straight up";
    EXPECT_EQ(Cues(end, "whoosh").size(), 1u);
}

// ============================================================================
// The entry-fee screen, opened from the main menu's play button.
// ============================================================================

struct StakeCase {
    // Also used as the suffix of the test's name, so it may hold only letters, digits and
    // underscores.
    std::string name;
    int coins;
    int nexts;  // presses of the higher-stake button
    // Extra script lines run before the first frame; each must end with a newline because more
    // script is appended directly after it.
    std::string prefs;
    std::string panel;  // the pop-up on top afterwards; empty: the level started
    // The balance after pressing Play: reduced by the stake if the level started, unchanged if a
    // pop-up refused.
    int coinsAfter;
};

// gtest finds this function by its name and argument type and uses it to print the parameter in
// messages; without it the struct would appear as raw bytes.
void PrintTo(const StakeCase& c, std::ostream* os) {
    *os << c.name;
}

class Stake : public testing::TestWithParam<StakeCase> {};

TEST_P(Stake, PlayTakesTheStakeOnlyWhenItCanStart) {
    const StakeCase& c = GetParam();
    GameRun run;
    run.scene = "0";
    // The preferences are set before the first frame, so the menu already starts with the chosen
    // balance and campaign level.
    std::string s = "pref Vombleton " + std::to_string(c.coins) + "\npref LevelHint 1\n" + c.prefs +
                    "frames 1\nclick PlayButton\nframes 1\n";
    // The stake starts at 50 and each press moves it one step up through 100, 500 and 1000, so two
    // presses select 500.
    for (int i = 0; i < c.nexts; ++i) s += "click StartScreen/Content/Stake/Next\n";
    s += "click StartScreen/Content/Play\nframes 2\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(end["prefs"]["Vombleton"], c.coinsAfter);
    if (c.panel.empty()) {
        EXPECT_EQ(end["scene"]["index"], 1);
        EXPECT_EQ(end["prefs"]["Level"], "1");
        EXPECT_TRUE(Stack(end).empty());
    } else {
        EXPECT_EQ(end["scene"]["index"], 0);
        // Asserted, because back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(Stack(end).empty());
        EXPECT_EQ(Stack(end).back(), c.panel);
        EXPECT_TRUE(Active(Obj(end, c.panel)));
        // A refused start must not store a level to play.
        EXPECT_FALSE(end["prefs"].contains("Level"));
    }
}

// The first two cases sit on either side of the limit: 500 coins pay a stake of 500 and leave 0,
// while 499 do not. The last case meets both obstacles, 10 coins against a stake of 50 and a
// finished campaign, and shows that the lack of coins is reported first.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stake,
    testing::Values(
        StakeCase{"exactly_enough", 500, 2, "", "", 0},
        StakeCase{"one_coin_short", 499, 2, "", "Insufficient", 499},
        StakeCase{"campaign_finished", 1000, 0, "pref CurrentLevel 81\n", "ComingSoonObject", 1000},
        StakeCase{"short_and_finished", 10, 0, "pref CurrentLevel 81\n", "Insufficient", 10}),
    [](const testing::TestParamInfo<StakeCase>& p) { return p.param.name; });

// The stake's arrows are live only toward a stake there is: at 50 only the
// higher one, at 1000 only the lower one.
TEST(StakeFlow, AnArrowWithNoStakeBeyondItIsNotOffered) {
    // With 5000 coins each stake is affordable, so an arrow can be off only because there is no
    // stake beyond it.
    GameRun run("0");
    std::string s =
        "pref Vombleton 5000\npref LevelHint 1\nframes 1\nclick PlayButton\nframes 2\n"
        "dump @at50\n";
    for (const char* stake : {"100", "500", "1000"})
        s += std::string("click StartScreen/Content/Stake/Next\nframes 1\ndump @at") + stake + "\n";
    // Stepping back from the highest stake shows that the Next arrow comes alive again.
    s += "click StartScreen/Content/Stake/Previous\nframes 1\ndump @back500\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    struct Want {
        const char* dump;
        const char* stake;
        bool previous, next;
    };
    for (const Want& w : {Want{"at50", "50", false, true}, Want{"at100", "100", true, true},
                          Want{"at500", "500", true, true}, Want{"at1000", "1000", true, false},
                          Want{"back500", "500", true, true}}) {
        SCOPED_TRACE(w.dump);
        const Json& d = run.Dump(w.dump);
        EXPECT_EQ((*Comp(Obj(d, "StartScreen/Content/Stake/BetAmount"), "Text"))["text"], w.stake);
        EXPECT_EQ((*Comp(Obj(d, "StartScreen/Content/Stake/Previous"), "Button"))["interactable"],
                  w.previous);
        EXPECT_EQ((*Comp(Obj(d, "StartScreen/Content/Stake/Next"), "Button"))["interactable"],
                  w.next);
    }
}

// From the menu, a stake of 100 on level 1, won with the first ball.
std::string StakedWin() {
    // The stake of 100 leaves 200 of the 300 coins, and the prize of 200 then brings them to 400.
    // The expect lines check the screen while the script plays, before the win changes anything.
    std::string s =
        "pref Vombleton 300\npref LevelHint 1\nframes 1\nclick PlayButton\nframes 1\n"
        "expect text StartScreen/Content/Header/Title == \"Level - 1\"\n"
        "click StartScreen/Content/Stake/Next\n"
        "expect text StartScreen/Content/Stake/BetAmount == \"100\"\n"
        "expect text StartScreen/Content/Prize/WinAmount == \"200\"\n"
        "click StartScreen/Content/Play\nframes 1\n"
        "expect pref Vombleton == 200\n";
    return s + std::string(kBallArrives) + std::string(kThrowAtPot) + "wait 2.2\n";
}

TEST(StakeFlow, StakeOfOneHundredWonWithTheFirstBallPaysTwoHundred) {
    GameRun run;
    run.scene = "0";
    ASSERT_EQ(run.Play(StakedWin()), app::kExitOk) << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(Component(end, "GameManager")["CurrentGameState"], "Won");
    EXPECT_EQ(end["prefs"]["Vombleton"], 400);
    // The live score and the saved preference must agree after the payout.
    EXPECT_EQ((*Comp(Obj(end, "ScoreManager(Clone)"), "ScoreManager"))["score"], 400);
    // The win pop-up shows what was won.
    EXPECT_TRUE(Active(Obj(end, "WinOrLosePopup/Content/Coins")));
    // The pop-up shows the whole prize of 200, not the net gain of 100 over the balance before the
    // stake.
    EXPECT_EQ(TextOf(end, "WinOrLosePopup/Content/Coins/Count"), "+200");
    EXPECT_FALSE(Active(Obj(end, "WinOrLosePopup/Content/Message")));
}

// The two files of a win are written one after the other: the star first,
// so that a crash in between can never leave the coins paid without it.
TEST(StakeFlow, TheStarIsRecordedBeforeTheCoinsArePaid) {
    GameRun run;
    run.scene = "0";
    fs::create_directories(run.data());
    // The watcher needs an existing folder and has to be in place before Play, or the first writes
    // would be missed.
    FileWrites writes(run.data());
    ASSERT_TRUE(writes.watching());
    ASSERT_EQ(run.Play(StakedWin()), app::kExitOk) << run.errors();
    // A balance of 400 proves that the payout was made and saved; the search for the last
    // prefs.json write below relies on that.
    ASSERT_EQ(run.Dump("end")["prefs"]["Vombleton"], 400);
    const std::vector<std::string>& names = writes.Names();
    const auto star = std::find(names.begin(), names.end(), "LevelProgress.xml");
    ASSERT_NE(star, names.end()) << "the star was not recorded";
    // The payout (200 -> 400) is the last change of the coins.
    const auto payout = std::find(names.rbegin(), names.rend(), "prefs.json").base() - 1;
    // The payout was searched from the end. base() of a reverse iterator points one past the
    // element found, so the 1 subtracted above leads back to it. With the writes prefs.json,
    // LevelProgress.xml, prefs.json the star is at 1 and the payout at 2.
    EXPECT_LT(star - names.begin(), payout - names.begin());
}

TEST(StakeFlow, QuitQuestionSaysTheStakeIsLost) {
    GameRun run;
    run.scene = "0";
    // No arrow is pressed, so the stake is the first one, 50, and the question must name that
    // amount.
    std::string s =
        "pref Vombleton 300\npref LevelHint 1\nframes 1\nclick PlayButton\nframes 1\n"
        "click StartScreen/Content/Play\nframes 1\n";
    s += std::string(kBallArrives) + "call BackBtnController.ConfirmationPopUp\nframes 1\n";
    s += "expect text Confirmation/Content/Message == \"The 50 coins you staked on this level "
         "will be lost.\"\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
}

// The stake kept for the payout belongs to the run that chose it: a later
// run started straight in the level pays nothing.
TEST(StakeAcrossRuns, StakeChosenInAnEarlierRunIsNotPaidOnADirectStart) {
    {
        // The block ends the menu run before the level run begins. The menu run raises the stake
        // to 100 but never presses Play, so a stake is chosen and none is paid.
        GameRun menu;
        menu.scene = "0";
        ASSERT_EQ(menu.Play("pref LevelHint 1\nframes 1\nclick PlayButton\nframes 1\n"
                            "click StartScreen/Content/Stake/Next\nframes 1\n"),
                  app::kExitOk)
            << menu.errors();
    }
    GameRun level;
    std::string s = std::string(kBallArrives) + std::string(kThrowAtPot) + "wait 2.2\n";
    ASSERT_EQ(level.Play(s), app::kExitOk) << level.errors();
    const Json& end = level.Dump("end");
    ASSERT_EQ(Component(end, "GameManager")["CurrentGameState"], "Won");
    // The script sets no coins, so 300 is the untouched starting balance. A remembered stake of
    // 100 would have added 200.
    EXPECT_EQ(end["prefs"]["Vombleton"], 300) << "no stake was taken in this run";
    EXPECT_FALSE(Active(Obj(end, "WinOrLosePopup/Content/Coins"))) << "nothing won, nothing shown";
    EXPECT_TRUE(Active(Obj(end, "WinOrLosePopup/Content/Message")));
}

// ============================================================================
// The back key in the level scene.
// ============================================================================

TEST(LevelBackKey, ClosesSettingsAtOnceThenAsksAndNoResumes) {
    GameRun run;
    // A dump follows each step, so each press of the back key can be judged by what it changed
    // since the dump before.
    std::string s = std::string(kBallArrives) +
                    "call GameManager.CreateSettingPanel\nframes 2\ndump @open\n"
                    "back\nframes 1\ndump @closed\n"
                    "back\nframes 1\ndump @asked\n"
                    "back\nframes 1\ndump @askedAgain\n"
                    "click Confirmation/Content/Image/No\nframes 1\ndump @resumed\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();

    const Json& open = run.Dump("open");
    EXPECT_EQ(Stack(open), std::vector<std::string>{"SettingPanel"});
    ASSERT_TRUE(Active(Obj(open, "Canvas/HUD/SettingPanel")));

    const Json& closed = run.Dump("closed");
    EXPECT_EQ(Obj(closed, "SettingPanel"), nullptr) << "destroyed in the frame of the press";
    EXPECT_TRUE(Stack(closed).empty());
    EXPECT_EQ(Obj(closed, "Confirmation"), nullptr);

    const Json& asked = run.Dump("asked");
    EXPECT_TRUE(Active(Obj(asked, "Confirmation")));
    // The slingshot is switched off while the question is open, so the ball cannot be pulled
    // behind it; answering No switches it on again.
    EXPECT_EQ(Component(asked, "SlingShot")["enabled"], false);
    EXPECT_TRUE(Stack(asked).empty()) << "the confirmation is not on the stack";

    // Asked again while the question is open: one click, still one panel.
    const Json& again = run.Dump("askedAgain");
    EXPECT_EQ(Cues(again, "click").size(), Cues(asked, "click").size() + 1);
    // The objects are counted by path, because looking up a single Confirmation could not tell one
    // panel from two.
    int panels = 0;
    for (const auto& [path, o] : AllObjects(again)) panels += path.ends_with("/Confirmation");
    EXPECT_EQ(panels, 1);

    const Json& resumed = run.Dump("resumed");
    EXPECT_EQ(Obj(resumed, "Confirmation"), nullptr);
    EXPECT_EQ(Component(resumed, "SlingShot")["enabled"], true);
    EXPECT_TRUE(Logged(resumed, "NO"));
    EXPECT_EQ(resumed["scene"]["index"], 1);
}

TEST(LevelBackKey, QuitYesGoesToTheMenuWithAnEmptyStack) {
    // The question is opened by a direct call because the back key would only close the settings
    // panel, and this test needs that panel left on the stack.
    GameRun run;
    // The settings panel stays on the stack while the question is asked.
    std::string s = std::string(kBallArrives) +
                    "call GameManager.CreateSettingPanel\nframes 1\n"
                    "call BackBtnController.ConfirmationPopUp\nframes 1\ndump @asked\n"
                    "click Confirmation/Content/Image/Yes\nframes 2\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    ASSERT_EQ(Stack(run.Dump("asked")), std::vector<std::string>{"SettingPanel"});
    EXPECT_EQ(TextOf(run.Dump("asked"), "Confirmation/Content/Message"),
              "The balls you have thrown in this level will not count.")
        << "no stake was paid for a level started directly";
    const Json& end = run.Dump("end");
    EXPECT_EQ(end["scene"]["index"], 0);
    // The settings panel was still on the stack when the level was left; a stale entry would make
    // the menu believe a panel is open.
    EXPECT_TRUE(Stack(end).empty());
    EXPECT_EQ(Component(end, "StackManager")["LocalLevel"], false);
    EXPECT_EQ(Obj(end, "Confirmation"), nullptr);
    EXPECT_EQ(CountWith(end, "StackManager"), 1) << "no second manager in the menu";
    EXPECT_EQ(CountWith(end, "SoundManager"), 1);
}

// ============================================================================
// A progress file that cannot be read, on a real win.
// ============================================================================

TEST(ProgressOnWin, UnreadableFileIsKeptAsideAndTheWinStillShown) {
    GameRun run;
    fs::create_directories(run.data());
    // The text breaks off inside a closing tag, like a file whose writing was interrupted, so it
    // cannot be parsed as XML.
    const std::string garbage = "<Data><Level-1>2</Le";
    std::ofstream(run.progressFile()) << garbage;
    std::string s = std::string(kBallArrives) + std::string(kThrowAtPot) + "wait 2.2\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();

    const Json& end = run.Dump("end");
    EXPECT_EQ(Stack(end), std::vector<std::string>{"WinOrLosePopup"});
    EXPECT_TRUE(Active(Obj(end, "Canvas/HUD/WinOrLosePopup")));
    std::string xml = ReadAll(run.progressFile());
    // The win goes into a new, readable file with its three stars; the old content is not merged
    // into it.
    EXPECT_NE(xml.find("<Level-1>3</Level-1>"), std::string::npos) << xml;
    int kept = 0;
    // Apart from the progress file and the preferences, the folder may hold just one file: the old
    // progress file under a new name. Its content must be unchanged, byte for byte, and its name
    // must appear in the log so that a player can find it.
    for (const auto& e : fs::directory_iterator(run.data())) {
        std::string name = e.path().filename().string();
        if (name == "LevelProgress.xml" || name.starts_with("prefs")) continue;
        EXPECT_EQ(ReadAll(e.path()), garbage) << name;
        EXPECT_TRUE(Logged(end, name)) << "the new name is logged: " << name;
        ++kept;
    }
    EXPECT_EQ(kept, 1);
}

}  // namespace

namespace {

// A press on the ball through a pop-up's dim layer is the pop-up's, not a pull.
TEST(SlingshotUnderPopup, PressThroughTheSettingsPanelStartsNoPull) {
    // The drag ends about 1.04 from the band centre, far enough to count as a throw if the panel
    // let it through. The same press after the panel is closed does start a pull, which proves
    // that the position is right and that only the panel stopped the first one.
    GameRun run;
    std::string s = std::string(kBallArrives) +
                    "call GameManager.CreateSettingPanel\nframes 30\n"
                    "wpress -6 -1.82\nframes 2\nwmove -6.9 -2.3\nframes 2\ndump @underPanel\n"
                    "release\nframes 2\nback\nframes 2\n"
                    "wpress -6 -1.82\nframes 2\ndump @afterClose\nrelease\nframes 1\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    EXPECT_EQ(Component(run.Dump("underPanel"), "SlingShot")["slingshotState"], "Idle");
    EXPECT_EQ(Component(run.Dump("afterClose"), "SlingShot")["slingshotState"], "UserPulling");
}

}  // namespace

namespace {

// ============================================================================
// Bad values in the save files and level data, on real runs.
// ============================================================================

// A stored "Level" that is not a level number plays level 1 and records the
// win as level 1: the progress file stays readable and keeps its records.
class StoredLevelText : public testing::TestWithParam<std::string> {};

TEST_P(StoredLevelText, PlaysLevelOneAndRecordsItInAReadableFile) {
    GameRun run;
    fs::create_directories(run.data());
    // Records for levels 2 and 5 but none for level 1: the win has to add an entry, and damage to
    // the existing ones would show.
    std::ofstream(run.progressFile()) << "<?xml version=\"1.0\"?>\n"
                                         "<Data><Level-2>3</Level-2><Level-5>2</Level-5></Data>\n";
    // The value is quoted in the script because one of the cases contains a space.
    std::string s = "pref Level \"" + GetParam() + "\"\n" + std::string(kBallArrives) +
                    std::string(kThrowAtPot) + "wait 2.2\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(Component(end, "GameManager")["CurrentGameState"], "Won");
    EXPECT_TRUE(Logged(end, "is not a level number from 1 to 81; playing level 1"));
    pugi::xml_document doc;
    // The file is parsed as XML and not just searched: a stored text such as "1></Data><x" used in
    // an element name would break the document while parts of it still looked right.
    ASSERT_TRUE(doc.load_file(run.progressFile().c_str())) << ReadAll(run.progressFile());
    std::vector<std::string> records;
    for (pugi::xml_node el : doc.child("Data").children())
        records.push_back(std::string(el.name()) + "=" + el.child_value());
    // The old records keep their order and values, and the new one is added at the end with three
    // stars.
    EXPECT_EQ(records, (std::vector<std::string>{"Level-2=3", "Level-5=2", "Level-1=3"}));
    for (const auto& e : fs::directory_iterator(run.data()))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

// The texts cover markup after a valid digit, no digits at all, a number too large for 32 bits and
// a number just below the range. They cannot serve as test names, so the cases are numbered.
INSTANTIATE_TEST_SUITE_P(Texts, StoredLevelText,
                         testing::Values("1></Data><x", "abc", "99999999999999", "0"),
                         [](const testing::TestParamInfo<std::string>& p) {
                             return "case" + std::to_string(p.index);
                         });

// A layout asking for too many (or no) balls is not built, with a message
// naming the layout; nothing runs out of memory.
TEST(LayoutBallCount, OutsideOneToTwentyIsRefusedWithTheLayoutNamed) {
    TempFolder assets;
    fs::copy(kAssets, assets.path(), fs::copy_options::recursive);
    const fs::path layout = assets.path() / "templates/Levels/Level1.json";
    Json level = Json::parse(ReadAll(layout));
    // The counts are the largest 32-bit integer and the values just outside each end of the
    // allowed range. The same parsed layout is used in each round, with only this field replaced.
    for (int count : {2147483647, 0, 21}) {
        SCOPED_TRACE(count);
        bool set = false;
        // The comma joins both assignments into one statement under the if, so `set` becomes true
        // only when a LevelReader was really found and changed.
        for (Json& c : level["components"])
            if (c["type"] == "LevelReader") c["NoOfChance"] = count, set = true;
        ASSERT_TRUE(set);
        // The unnamed stream is closed at the end of this statement, so the new layout is complete
        // on disk before the game loads it.
        std::ofstream(layout, std::ios::trunc) << level.dump(1);
        GameRun run;
        run.assets = assets.path().string();
        // The refusal is not fatal: the game logs it, runs on without the level's balls and still
        // exits normally.
        ASSERT_EQ(run.Play("frames 3\n"), app::kExitOk) << run.errors();
        const Json& end = run.Dump("end");
        EXPECT_TRUE(Logged(end, "Levels/Level1: LevelReader: field 'NoOfChance': " +
                                    std::to_string(count) + " balls, expected 1 to 20"));
        EXPECT_EQ(Obj(end, "redBird0"), nullptr);
    }
}

}  // namespace
