// Score mode played through whole headless runs: the script presses, drags
// and clicks the way a player would, and the dumps show what the game did.
//
// The runs use a copy of the shipped assets whose score scene deals a deck
// of test clues (data/clues): every test clue that has a coconut at
// (4, -3.55) puts it where kThrowLow bursts it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/links.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace game_run;

// The ball arrives at the wait point (-6, -1.82) about 0.55 s after it is made.
constexpr std::string_view kBallArrives = "wait 0.6\n";
// Bursts whatever stands at (4, -3.55).
constexpr std::string_view kThrowLow =
    "wpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\nwmove -6.927 -2.277\nframes 3\n"
    "release\n";
// After a burst: 0.8 s, the camera's return and the next ball's trip.
constexpr std::string_view kNextBall = "wait 2.6\n";

// Assets that share everything with the shipped ones but deal `deck` in the
// score scene (paths under templates/, the test clues as "Test/Name").
class ScoreAssets {
  public:
    // Builds a throwaway assets folder that borrows everything from the shipped one except the
    // score scene, which is parsed, changed and written anew. The folder must be complete before a
    // run is given its path.
    explicit ScoreAssets(const std::vector<std::string>& deck) {
        const fs::path shipped = kAssets;
        const fs::path root = dir_.path();
        fs::create_directories(root / "templates");
        fs::create_directories(root / "scenes");
        LinkOrCopy(shipped / "sprites", root / "sprites");
        LinkOrCopy(shipped / "settings.json", root / "settings.json");
        // The templates are brought in entry by entry so that the folder itself is a real one
        // belonging to this object. Were the whole folder linked, the Test entry added below would
        // land among the shipped templates.
        for (const auto& e : fs::directory_iterator(shipped / "templates"))
            LinkOrCopy(e.path(), root / "templates" / e.path().filename());
        // This makes each test clue reachable as "Test/Name", the form the decks in this file use:
        // the clue Low in data/clues becomes "Test/Low".
        LinkOrCopy(fs::path(PLONK_TEST_DATA) / "clues", root / "templates" / "Test");
        // Score.json is left out here because a changed version is written below. If it were
        // linked like the others, that write would go through the link into the shipped scene.
        for (const auto& e : fs::directory_iterator(shipped / "scenes"))
            if (e.path().filename() != "Score.json")
                LinkOrCopy(e.path(), root / "scenes" / e.path().filename());
        // The deck sits inside a component, so all objects of the scene are searched and
        // DifferentClue is replaced on every ScoringGame found. The rest of the scene stays as
        // shipped, which keeps the tests close to the real game.
        Json scene = Json::parse(ReadAll(shipped / "scenes" / "Score.json"));
        for (Json& o : scene["objects"])
            for (Json& c : o["components"])
                if (c["type"] == "ScoringGame") c["DifferentClue"] = deck;
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // scene is therefore complete on disk before the constructor returns.
        std::ofstream(root / "scenes" / "Score.json") << scene.dump(1);
    }
    std::string path() const { return dir_.path().string(); }

  private:
    TempFolder dir_;
};

// A run of the score scene on a test deck.
struct ScoreRun {
    // The assets are built first and only then is their path handed to the run. Nothing is played
    // yet: a test may still set fields of the run, such as seed or platform, before it calls Play.
    explicit ScoreRun(const std::vector<std::string>& deck) : assets(deck) {
        run.assets = assets.path();
        run.scene = "Score";
    }
    // Declared before the run on purpose: members are destroyed in reverse order, so the folder
    // outlives the run that was given its path.
    ScoreAssets assets;
    GameRun run;
};

// k throws at the low coconut, each followed by the wait for the next ball,
// with "dump @hitK" after each.
std::string HitLowTimes(int k) {
    // Starts with the wait for the first ball, so the result can stand at the beginning of a
    // script or after a single frame. For k = 2 the script is: wait 0.6, throw, wait 2.6, dump
    // @hit1, throw, wait 2.6, dump @hit2. For k = 0 only the first wait is left.
    std::string s(kBallArrives);
    for (int i = 1; i <= k; ++i)
        s += std::string(kThrowLow) + std::string(kNextBall) + "dump @hit" + std::to_string(i) +
             "\n";
    return s;
}

std::string ScoreText(const Json& dump) {
    const Json* label = Comp(Obj(dump, "Canvas/HUD/Score/Text"), "Text");
    return label ? (*label)["text"].get<std::string>() : "<none>";
}

std::string TextAt(const Json& dump, std::string_view path) {
    const Json* label = Comp(Obj(dump, path), "Text");
    return label ? (*label)["text"].get<std::string>() : "<none>";
}

// ============================================================================
// The score and the deck.
// ============================================================================

TEST(ScoreMode, EveryTargetHitRaisesTheScoreAndRefillsTheCountdown) {
    // With a single template in the deck the same low coconut comes back after each hit, so one
    // fixed throw can be repeated as often as needed.
    ScoreRun r({"Test/Low"});
    ASSERT_EQ(r.run.Play("frames 1\ndump @start\n" + HitLowTimes(3)), app::kExitOk)
        << r.run.errors();
    const Json& start = r.run.Dump("start");
    EXPECT_EQ(ScoreText(start), "0");
    // SmashCoconut starts at 1 while the label shows 0. The counter stays one ahead of the score,
    // which is why the loop below expects k + 1 beside a label of k.
    EXPECT_EQ(Component(start, "ScoringGame")["SmashCoconut"], 1);
    EXPECT_EQ(Component(start, "ResultScreen")["IsTimerStart"], true);
    ASSERT_NE(Obj(start, "ShowDragToStart"), nullptr) << "the drag hint is shown at the start";
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const Json& d = r.run.Dump("hit" + std::to_string(k));
        EXPECT_EQ(ScoreText(d), std::to_string(k));
        const Json& game = Component(d, "ScoringGame");
        EXPECT_EQ(game["SmashCoconut"], k + 1);
        EXPECT_EQ(game["ClueCount"], 0) << "a one-template deck starts again after every clue";
        // One clue at a time, always the same one; the countdown was refilled
        // when the burst ended, less than 2.6 s ago.
        EXPECT_EQ(ChildNames(Obj(d, "PlayCanvas/Parent")), std::vector<std::string>{"Low"});
        // The countdown is filled to 20 s, so more than 17.5 means a refill less than 2.5 s ago.
        // The ball's flight and the burst use up part of the 2.6 s wait before the refill happens,
        // which leaves room for this bound. Without any refill the value would fall further with
        // each hit.
        EXPECT_GT(Component(d, "ResultScreen")["TimerValue"].get<float>(), 17.5f);
        EXPECT_EQ(game["CurrentGameState"], "BirdMovingToSlingshot");
        EXPECT_EQ(Component(d, "SlingShotScore")["enabled"], true) << "the next ball is ready";
    }
    EXPECT_EQ(Obj(r.run.Dump("hit1"), "ShowDragToStart"), nullptr) << "the first press hides it";
    // No command in the script asks for the dump called "end": a run leaves it after its last
    // command. Its cues cover the whole run, so three hits show as three bursts.
    EXPECT_EQ(Cues(r.run.Dump("end"), "burst").size(), 3u);
}

TEST(ScoreMode, ADeckOfNPlacesEachClueOncePerNPlacements) {
    ScoreRun r({"Test/Low", "Test/Other"});
    // A fixed seed makes the order of the deal repeatable. The checks below don't depend on which
    // order it gives, since they compare each pass as a set.
    r.run.seed = 7;
    ASSERT_EQ(r.run.Play("frames 1\ndump @hit0\n" + HitLowTimes(5)), app::kExitOk)
        << r.run.errors();
    std::vector<std::string> placed;
    // The dump hit0 is taken before any throw and holds the first placement, so five hits give six
    // placements, numbered 0 to 5.
    for (int k = 0; k <= 5; ++k) {
        std::vector<std::string> names =
            ChildNames(Obj(r.run.Dump("hit" + std::to_string(k)), "PlayCanvas/Parent"));
        // This has to stop the test on failure, because names[0] is read on the next line and the
        // passes below index six entries.
        ASSERT_EQ(names.size(), 1u) << "placement " << k;
        placed.push_back(names[0]);
    }
    // Placements are paired as (0,1), (2,3) and (4,5), one pair for each pass through the deck. A
    // clue dealt twice within a pass leaves a set of one name and fails. Low, Other, Other, Low is
    // fine, because that repeat falls between two passes.
    for (int pass = 0; pass < 3; ++pass) {
        std::set<std::string> seen{placed[2 * pass], placed[2 * pass + 1]};
        EXPECT_EQ(seen, (std::set<std::string>{"Low", "Other"})) << "pass " << pass;
    }
    EXPECT_EQ(ScoreText(r.run.Dump("hit5")), "5");
}

TEST(ScoreMode, ADecoyBurstsAloneAndLeavesScoreAndCountdown) {
    ScoreRun r({"Test/Decoy"});
    // One throw is watched at three moments after the release: at 1.1 s while the blast shows, at
    // 1.9 s when the decoy has gone, and at 4.5 s when another ball must be ready.
    std::string s = std::string(kBallArrives) + std::string(kThrowLow) + "wait 1.1\ndump @burst\n";
    s += "wait 0.8\ndump @gone\n" + std::string(kNextBall) + "dump @next\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();

    const Json& burst = r.run.Dump("burst");
    // Proves that the throw landed. Without this check a miss would also leave the score and the
    // countdown alone, and the rest of the test would pass for the wrong reason.
    ASSERT_NE(Obj(burst, "Decoy/Decoy1/matki_blast"), nullptr) << "the throw must burst the decoy";
    EXPECT_EQ(Obj(burst, "redBird"), nullptr) << "the ball goes at the touch";

    const Json& gone = r.run.Dump("gone");
    // The clue stays in place with its real target: bursting a decoy removes just that decoy and
    // does not deal the next clue.
    EXPECT_EQ(ChildNames(Obj(gone, "PlayCanvas/Parent/Decoy")), std::vector<std::string>{"Target"});
    EXPECT_EQ(ScoreText(gone), "0");
    EXPECT_EQ(Component(gone, "ScoringGame")["SmashCoconut"], 1);
    // Not refilled: it has run since the start, some 2.5 s.
    float left = Component(gone, "ResultScreen")["TimerValue"];
    // The game runs at 60 frames a second. The script up to here takes 36 + 6 + 66 + 48 = 156
    // frames, or 2.6 s, so about 17.4 s must be left. A refill after the release would leave at
    // least 18.1 s, far outside the tolerance of 0.05 s, which is three frames.
    float elapsed = gone["frame"].get<float>() / 60;
    EXPECT_NEAR(left, 20 - elapsed, 0.05);

    const Json& next = r.run.Dump("next");
    EXPECT_EQ(Component(next, "SlingShotScore")["enabled"], true) << "the next ball came";
    EXPECT_NE(Obj(next, "BirdPanel/redBird"), nullptr);
}

TEST(ScoreMode, AnEmptyDeckPlacesNothingAndTheCountdownEndsTheGame) {
    ScoreRun r({});
    // 1 + 1200 frames make 1201, just enough to take a 20 s countdown below zero at 60 frames a
    // second. The final dump is thus taken in the very frame the game ends.
    ASSERT_EQ(r.run.Play("frames 1\ndump @start\nframes 1200\n"), app::kExitOk) << r.run.errors();
    const Json& start = r.run.Dump("start");
    EXPECT_TRUE(ChildNames(Obj(start, "PlayCanvas/Parent")).empty());
    // An empty deck is reported in the log and the scene goes on without a clue; the countdown
    // still starts and ends the game in the usual way.
    EXPECT_TRUE(Logged(start, "the clue deck is empty"));
    EXPECT_EQ(ScoreText(start), "0");
    const Json& end = r.run.Dump("end");
    EXPECT_EQ(Component(end, "ResultScreen")["IsGameOver"], true);
    EXPECT_EQ(TextAt(end, "WinningScreen/Content/Current Score"), "Your Score : 0");
}

// A blinking coconut lets balls through from 2 s to 4 s of each 5 s cycle
// (counted from its clue's placing) and is hit again once it fades back in.
TEST(ScoreMode, ABlinkingTargetCannotBeHitWhileFadedOut) {
    // The first throw starts at 1.6 s and the dump at 2.9 s falls inside the faded window of 2 to
    // 4 s, after the ball has passed.
    ScoreRun r({"Test/Blink"});
    // Touches at about 2.5 s, then at about 6.3 s.
    std::string s = "wait 1.6\n" + std::string(kThrowLow) + "wait 1.2\ndump @through\n";
    // The second throw starts at about 5.4 s, once a new ball has come. Its touch at about 6.3 s
    // is 1.3 s into the second blink cycle, before the target fades again at 7 s. Changing any of
    // these waits can move a touch into the wrong part of the cycle.
    s += "wait 2.5\n" + std::string(kThrowLow) + "wait 2\ndump @hit\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    const Json& through = r.run.Dump("through");
    const Json* target = Obj(through, "Blink/Target");
    // The target must still exist here: a burst would have removed it or set Bursting. What lets
    // the ball through is the disabled collider checked below.
    ASSERT_NE(target, nullptr);
    EXPECT_EQ((*Comp(target, "Coconut"))["Bursting"], false);
    EXPECT_EQ((*Comp(target, "CircleCollider2D"))["enabled"], false);
    EXPECT_EQ(ScoreText(through), "0");
    EXPECT_EQ(ScoreText(r.run.Dump("hit")), "1") << "hit once it is back";
}

// The same pull in the level and in score mode gives the same aim dots and
// the same launch.
TEST(ScoreMode, TheScoreSlingshotPullsAndThrowsLikeTheLevelOne) {
    // The pull repeats the moves of kThrowLow, but is written out because a dump is needed between
    // the last move and the release. The press at (-4, 2) comes first, away from the ball, to show
    // that it starts no pull.
    const std::string s =
        "wait 1.5\nwpress -4 2\nframes 1\nrelease\nframes 1\ndump @missed\n"
        "wpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\nwmove -6.927 -2.277\nframes 3\n"
        "dump @pulled\nrelease\nframes 1\ndump @thrown\n";
    ScoreRun score({"Test/Low"});
    // Left at its defaults, which play the level. Both runs get the same script, so a difference
    // between them comes from the scenes and not from the input.
    GameRun level;
    ASSERT_EQ(score.run.Play(s), app::kExitOk) << score.run.errors();
    ASSERT_EQ(level.Play(s), app::kExitOk) << level.errors();
    EXPECT_EQ(Component(score.run.Dump("missed"), "SlingShotScore")["slingshotState"], "Idle")
        << "a press that misses the ball changes nothing";
    for (const char* dot : {"Slingshot/Dots/Dot1", "Slingshot/Dots/Dot4"}) {
        const Json* a = Obj(score.run.Dump("pulled"), dot);
        const Json* b = Obj(level.Dump("pulled"), dot);
        ASSERT_TRUE(a && b) << dot;
        // Compared for exact equality, with no tolerance: the same pull has to give the very same
        // dot positions in both modes. The first and the fourth dot stand in for the row.
        EXPECT_EQ((*a)["position"], (*b)["position"]) << dot;
        EXPECT_TRUE(Active(a)) << dot;
    }
    const Json* ballA = Obj(score.run.Dump("thrown"), "BirdPanel/redBird");
    // The ball is called redBird in score mode and redBird0 in the level, hence two different
    // paths for the same thing.
    const Json* ballB = Obj(level.Dump("thrown"), "BirdPanel/redBird0");
    ASSERT_TRUE(ballA && ballB);
    // Both velocities are read one frame after the release, so each has had the same single frame
    // in which to change.
    EXPECT_EQ((*Comp(ballA, "Rigidbody2D"))["velocity"], (*Comp(ballB, "Rigidbody2D"))["velocity"]);
    EXPECT_EQ(Component(score.run.Dump("thrown"), "SlingShotScore")["slingshotState"],
              "BirdFlying");
}

// ============================================================================
// The countdown and the result.
// ============================================================================

// Placed as the scene starts (frame 1), the first clue's countdown runs in
// frames 1..1201; the 1201st frame takes it below 0.
TEST(ScoreResult, TheGameEndsInTheFrameTheTimeLeftFallsBelowZero) {
    ScoreRun r({"Test/Low"});
    // At 60 frames a second 1200 frames are exactly 20 s, which leaves about 0. The game goes on
    // at zero and ends when the value is below it, so one more frame decides. The back key follows
    // to see what it does over the result.
    std::string s = "frames 1200\ndump @before\nframes 1\ndump @over\nback\nframes 1\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    const Json& before = r.run.Dump("before");
    EXPECT_EQ(Component(before, "ResultScreen")["IsGameOver"], false);
    EXPECT_FALSE(Logged(before, "GameOverDueToTimer"));
    EXPECT_GE(Component(before, "ResultScreen")["TimerValue"].get<float>(), 0.f);

    const Json& over = r.run.Dump("over");
    EXPECT_EQ(over["frame"], 1201);
    const Json& result = Component(over, "ResultScreen");
    EXPECT_EQ(result["IsGameOver"], true);
    EXPECT_EQ(result["IsTimerStart"], false);
    EXPECT_TRUE(Logged(over, "GameOverDueToTimer"));
    EXPECT_EQ(Stack(over), std::vector<std::string>{"WinningScreen"});
    EXPECT_EQ(TextAt(over, "WinningScreen/Content/Current Score"), "Your Score : 0");
    EXPECT_EQ(TextAt(over, "WinningScreen/Content/High Score"), "High Score : 0");
    // The slingshot and the ball's panel are switched off but still present in the scene. Keep
    // playing relies on that when it makes them active again.
    EXPECT_FALSE(Active(Obj(over, "Slingshot")));
    EXPECT_FALSE(Active(Obj(over, "BirdPanel")));
    EXPECT_EQ(Cues(over, "fail").size(), 1u);

    // The back key only clicks over the result.
    const Json& end = r.run.Dump("end");
    EXPECT_EQ(Stack(end), std::vector<std::string>{"WinningScreen"});
    EXPECT_TRUE(Active(Obj(end, "Canvas/HUD/WinningScreen")));
    EXPECT_EQ(Obj(end, "Confirmation"), nullptr);
}

// A hit refills the countdown as its burst ends; the game then ends 20 s and
// one frame after that refill.
TEST(ScoreResult, AfterAHitTheCountdownRunsTwentySecondsAndOneFrame) {
    ScoreRun r({"Test/Low"});
    // Dumps every frame around the end of the burst find the refill frame.
    std::string s = std::string(kBallArrives) + std::string(kThrowLow) + "wait 1.2\n";
    // The frame in which the burst ends is not known exactly, so each of 80 frames is dumped,
    // covering about 1.2 s to 2.5 s after the release. The refill must fall inside that span.
    for (int i = 0; i < 80; ++i) s += "frames 1\ndump @f" + std::to_string(i) + "\n";
    s += "wait 25\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    long long refill = -1;
    for (int i = 0; i < 80 && refill < 0; ++i) {
        const Json& d = r.run.Dump("f" + std::to_string(i));
        // The label turns to 1 in the same frame as the refill, so the first dump that shows 1
        // gives the refill frame. The loop stops there, as refill is then no longer negative.
        if (ScoreText(d) == "1") refill = d["frame"];
    }
    ASSERT_GT(refill, 0) << "the throw must hit the target";
    const Json& end = r.run.Dump("end");
    EXPECT_TRUE(Logged(end, "GameOverDueToTimer"));
    const Json* over = nullptr;
    for (const Json& line : end["log"])
        if (line.get<std::string>().find("GameOverDueToTimer") != std::string::npos) over = &line;
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(TextAt(end, "WinningScreen/Content/Current Score"), "Your Score : 1");
    // The pop-up opened with its sound cue, 1201 frames after the refill. A
    // cue names the frame it was played in from 0; a dump counts the frames
    // run before it.
    std::vector<const Json*> fail = Cues(end, "fail");
    ASSERT_EQ(fail.size(), 1u);
    // For example, with the refill in a dump at frame 150, the game ends in the 1351st frame. Its
    // cue carries frame 1350, counted from 0, and 1350 + 1 - 150 = 1201.
    EXPECT_EQ((*fail[0])["frame"].get<long long>() + 1 - refill, 1201);
}

// The throw of kThrowLow started 1121 frames in touches the target about
// 0.4 s before the time runs out; its burst is still running then.
TEST(ScoreResult, ATargetBurstingAsTheTimeRunsOutCountsInTheResultAndOnTheLabel) {
    ScoreRun r({"Test/Low"});
    // The throw takes 6 frames, so the ball is released at frame 1127 and the first dump is at
    // 1182, before the end at frame 1201. The next 20 frames lead to 1202, just past it. The last
    // second gives the burst time to finish.
    std::string s = "frames 1121\n" + std::string(kThrowLow) + "frames 55\ndump @hit\n";
    s += "frames 20\ndump @over\nwait 1\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    const Json& hit = r.run.Dump("hit");
    ASSERT_EQ(Component(hit, "ResultScreen")["IsGameOver"], false);
    const Json* target = Comp(Obj(hit, "PlayCanvas/Parent/Low/Target"), "Coconut");
    ASSERT_NE(target, nullptr);
    // The test is only meaningful if the burst is running before the time is up, so a failed throw
    // or a shifted timing stops it here.
    ASSERT_EQ((*target)["Bursting"], true)
        << "the throw must hit the target shortly before the end";
    const Json& over = r.run.Dump("over");
    ASSERT_EQ(Component(over, "ResultScreen")["IsGameOver"], true);
    // The hit is counted when the round ends although its burst has not finished; otherwise the
    // result would show 0 and the label would reach 1 afterwards.
    EXPECT_EQ(TextAt(over, "WinningScreen/Content/Current Score"), "Your Score : 1");
    EXPECT_EQ(TextAt(over, "WinningScreen/Content/High Score"), "High Score : 1");
    EXPECT_EQ(ScoreText(over), "1") << "the label shows the result's score as the round ends";
    const Json& end = r.run.Dump("end");
    EXPECT_EQ(ScoreText(end), "1") << "the label agrees once the burst has ended";
    // Still 1 after the burst has ended: the point given early must not be given a second time.
    EXPECT_EQ(TextAt(end, "WinningScreen/Content/Current Score"), "Your Score : 1");
    EXPECT_EQ(end["prefs"]["HighScore"], 1);
    EXPECT_EQ(Component(end, "ResultScreen")["IsTimerStart"], false) << "no refill after the end";
}

// While the quit question or the settings panel covers play, the countdown
// holds, so the result never opens under another panel.
struct CoverCase {
    // Used as the suffix of the test's name, where GoogleTest accepts letters and digits but no
    // spaces.
    const char* name;
    std::string open;     // opens the cover
    std::string close;    // closes it again
    std::string covered;  // the object that covers play
};

class ScoreCover : public testing::TestWithParam<CoverCase> {};

TEST_P(ScoreCover, HoldsTheCountdownAndNeverOpensTheResultUnderIt) {
    const CoverCase& c = GetParam();
    ScoreRun r({"Test/Low"});
    // The cover opens after 1 s and stays for 25 s, longer than the whole countdown, so a
    // countdown that kept running would have ended the game by the second dump. After closing,
    // about 19 s are left and the wait of 21 s is enough to run them out.
    std::string s = "frames 60\n" + c.open + "frames 1\ndump @opened\nwait 25\ndump @held\n";
    s += c.close + "frames 1\ndump @closed\nwait 21\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    const Json& opened = r.run.Dump("opened");
    ASSERT_TRUE(Active(Obj(opened, c.covered)));
    const float left = Component(opened, "ResultScreen")["TimerValue"];
    const Json& held = r.run.Dump("held");
    // Compared exactly: while covered the countdown must stand still, not merely run slower.
    EXPECT_EQ(Component(held, "ResultScreen")["TimerValue"].get<float>(), left);
    EXPECT_EQ(Component(held, "ResultScreen")["IsGameOver"], false);
    EXPECT_EQ(Obj(held, "WinningScreen"), nullptr);
    EXPECT_EQ(Obj(r.run.Dump("closed"), c.covered), nullptr);
    const Json& end = r.run.Dump("end");
    EXPECT_EQ(Component(end, "ResultScreen")["IsGameOver"], true) << "the countdown ran on";
    EXPECT_EQ(Stack(end), std::vector<std::string>{"WinningScreen"});
    EXPECT_EQ(Obj(end, "Confirmation"), nullptr);
    EXPECT_EQ(Obj(end, "SettingPanel"), nullptr);
}

// The two cases use the back key in opposite ways: it opens the quit question, which is then
// closed by its No button, and it closes the settings panel, which was opened by its own button.
INSTANTIATE_TEST_SUITE_P(Covers, ScoreCover,
                         testing::Values(CoverCase{"QuitQuestion", "back\n",
                                                   "click Confirmation/Content/Image/No\n",
                                                   "Confirmation"},
                                         CoverCase{"Settings", "click Canvas/HUD/SettingsButton\n",
                                                   "back\n", "SettingPanel"}),
                         [](const auto& p) { return std::string(p.param.name); });

// With no video loaded, Keep going looks disabled and a line says why.
TEST(ScoreResult, WithoutAVideoKeepGoingIsDisabledAndALineSaysSo) {
    ScoreRun r({"Test/Low"});
    // 20.1 s are 1206 frames, a few more than the 1201 the countdown needs. Other tests here use
    // the same wait to reach the result when nothing is hit.
    ASSERT_EQ(r.run.Play("wait 20.1\n"), app::kExitOk) << r.run.errors();
    const Json& end = r.run.Dump("end");
    const Json* watch = Comp(Obj(end, "WinningScreen/Content/Panel/Watch Ad"), "Button");
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ((*watch)["interactable"], false);
    EXPECT_TRUE(Active(Obj(end, "WinningScreen/Content/No Video")));
    EXPECT_EQ(TextAt(end, "WinningScreen/Content/No Video"),
              "There is no video loaded at this time");
}

struct BestCase {
    const char* name;
    int storedBest;
    int hits;
    // The larger of storedBest and hits: 0 and 1 give 1, while 5 and 1 give 5.
    int shownBest;
};

class ScoreBest : public testing::TestWithParam<BestCase> {};

TEST_P(ScoreBest, OnlyABetterScoreIsStored) {
    const BestCase& c = GetParam();
    ScoreRun r({"Test/Low"});
    // The stored best is set at the head of the script, ahead of the first frame. The last hit has
    // refilled the countdown shortly before its dump, so the 21 s that follow are sure to use it
    // up.
    std::string s = "pref HighScore " + std::to_string(c.storedBest) + "\n" + HitLowTimes(c.hits);
    s += "wait 21\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    const Json& end = r.run.Dump("end");
    EXPECT_EQ(TextAt(end, "WinningScreen/Content/Current Score"),
              "Your Score : " + std::to_string(c.hits));
    EXPECT_EQ(TextAt(end, "WinningScreen/Content/High Score"),
              "High Score : " + std::to_string(c.shownBest));
    // The stored preference and the running ScoreManager are checked apart, since either could be
    // updated without the other.
    EXPECT_EQ(end["prefs"]["HighScore"], c.shownBest);
    EXPECT_EQ(Component(end, "ScoreManager")["HighScore"], c.shownBest);
}

// The equal case pins down the boundary: reaching the stored best again leaves it at the same
// number.
INSTANTIATE_TEST_SUITE_P(Scores, ScoreBest,
                         testing::Values(BestCase{"Higher", 0, 1, 1}, BestCase{"Equal", 1, 1, 1},
                                         BestCase{"Lower", 5, 1, 5}),
                         [](const auto& p) { return std::string(p.param.name); });

// Keep playing, as the advertising facade calls it after a watched video.
TEST(ScoreResult, KeepPlayingPlacesTheNextClueRefillsAndIsOfferedOnce) {
    ScoreRun r({"Test/Low", "Test/Other"});
    // KeepPlaying is called three frames' worth of script apart from any result, while play is
    // still on. The second call below comes after the countdown has ended, so the same call is
    // seen both refused and accepted.
    std::string s = "frames 1\ncall ResultScreen.KeepPlaying\nframes 1\ndump @early\n";
    s += "wait 20.1\ndump @over\ncall ResultScreen.KeepPlaying\nframes 1\ndump @resumed\n";
    s += "back\nframes 1\ndump @back\nclick Confirmation/Content/Image/No\nframes 1\n";
    s += "wait 20.1\ndump @overAgain\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();

    // Asked while no game is over, it changes nothing.
    const Json& early = r.run.Dump("early");
    EXPECT_EQ(ScoreText(early), "0");
    EXPECT_EQ(Component(early, "ResultScreen")["IsAdWatched"], false);

    const Json& over = r.run.Dump("over");
    ASSERT_EQ(Component(over, "ResultScreen")["IsGameOver"], true);
    // Remembers the clue that was unfinished when the time ran out. The deck holds two clues, so
    // the next placement of the same pass has to be the other one.
    std::string first = ChildNames(Obj(over, "PlayCanvas/Parent")).at(0);

    const Json& resumed = r.run.Dump("resumed");
    const Json& result = Component(resumed, "ResultScreen");
    EXPECT_EQ(result["IsGameOver"], false);
    EXPECT_EQ(result["IsAdWatched"], true);
    EXPECT_EQ(result["IsTimerStart"], true);
    // Within 0.1 s of the full 20 s, that is at most 6 frames after the refill; the dump is taken
    // one frame after the call.
    EXPECT_GT(result["TimerValue"].get<float>(), 19.9f);
    EXPECT_EQ(Obj(resumed, "WinningScreen"), nullptr);
    EXPECT_TRUE(Stack(resumed).empty());
    EXPECT_TRUE(Active(Obj(resumed, "Slingshot")));
    EXPECT_TRUE(Active(Obj(resumed, "BirdPanel")));
    std::vector<std::string> now = ChildNames(Obj(resumed, "PlayCanvas/Parent"));
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], first) << "the unfinished clue went; the next of the deck came";
    // No ball was thrown in this run, so the point comes from the abandoned clue alone.
    EXPECT_EQ(ScoreText(resumed), "1") << "the abandoned clue counts";

    // The result is off the stack: the back key asks to quit the game.
    const Json& back = r.run.Dump("back");
    ASSERT_NE(Obj(back, "Confirmation"), nullptr);
    EXPECT_EQ(TextAt(back, "Confirmation/Content/Header/Title"), "Quit game");
    EXPECT_EQ(TextAt(back, "Confirmation/Content/Message"),
              "The score of this game will not count.");
    // The slingshot is switched off along with the question, so a drag over it cannot launch a
    // ball behind the panel.
    EXPECT_EQ(Component(back, "SlingShotScore")["enabled"], false) << "no pull while it asks";

    const Json& again = r.run.Dump("overAgain");
    EXPECT_EQ(Component(again, "ResultScreen")["IsGameOver"], true);
    const Json* watch = Comp(Obj(again, "WinningScreen/Content/Panel/Watch Ad"), "Button");
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ((*watch)["interactable"], false) << "keep playing is offered once a game";
    // Still 1: the clue left unfinished at the second end adds nothing, as no further keep playing
    // follows it.
    EXPECT_EQ(TextAt(again, "WinningScreen/Content/Current Score"), "Your Score : 1");
}

// The path is quoted because the object's name contains a space. The scripts write paths without
// spaces bare.
constexpr std::string_view kWatchAd = "click \"WinningScreen/Content/Panel/Watch Ad\"\n";

// A video lasts 5 s (300 frames); its reward and its close come together.
TEST(ScoreResult, AWatchedVideoKeepsTheGameGoingThroughTheFacade) {
    ScoreRun r({"Test/Low", "Test/Other"});
    std::string s =
        "ads ready\nvideo watch\nwait 20.1\n" + std::string(kWatchAd) + "dump @showing\n";
    // The video takes 300 frames, and two more let its reward and its close take effect before the
    // dump.
    s += "frames 302\ndump @resumed\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    const Json& showing = r.run.Dump("showing");
    EXPECT_EQ(showing["ads"]["fullScreen"], "rewardedVideo");
    // The flag marks what the reward is for while the video is on screen. It must be down again
    // once the reward has been used, or a later video would be taken for keep playing as well.
    EXPECT_EQ(Component(showing, "StackManager")["IsKeepPlaying"], true);
    const Json& resumed = r.run.Dump("resumed");
    EXPECT_EQ(Component(resumed, "StackManager")["IsKeepPlaying"], false);
    EXPECT_EQ(Component(resumed, "ResultScreen")["IsAdWatched"], true);
    EXPECT_EQ(Component(resumed, "ResultScreen")["IsGameOver"], false);
    EXPECT_EQ(Obj(resumed, "WinningScreen"), nullptr);
    EXPECT_EQ(ScoreText(resumed), "1");
    // This score is the balance of coins, not the points of the game. It stands at 300 here,
    // whereas the menu's video in a test further down brings the stored balance to 400.
    EXPECT_EQ(Component(resumed, "ScoreManager")["score"], 300) << "no coins for keep playing";
}

// Between the skip and the load of the next video the offer waits, disabled
// with its line; once the video has loaded it can be taken again.
TEST(ScoreResult, ASkippedVideoWithdrawsTheRequestAndLeavesTheOffer) {
    ScoreRun r({"Test/Low"});
    // The dump comes two frames after the press, while the next video is still loading. The 3 s
    // after it are enough for that load, so the final dump shows the offer open again.
    std::string s = "ads ready\nvideo skip\nwait 20.1\n" + std::string(kWatchAd) + "frames 2\n";
    s += "dump @skipped\nwait 3\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    const Json& skipped = r.run.Dump("skipped");
    EXPECT_EQ(Component(skipped, "StackManager")["IsKeepPlaying"], false);
    // While the next video loads the line says what happened, and that the
    // one keep playing is still there.
    EXPECT_TRUE(Active(Obj(skipped, "WinningScreen/Content/No Video")));
    EXPECT_EQ(TextAt(skipped, "WinningScreen/Content/No Video"),
              "The video was closed before its end: press Keep going again");
    const Json& end = r.run.Dump("end");
    EXPECT_EQ(Component(end, "StackManager")["IsKeepPlaying"], false);
    EXPECT_EQ(Stack(end), std::vector<std::string>{"WinningScreen"});
    // A skipped video must not use up the single keep playing, so IsAdWatched stays false and the
    // button becomes usable again.
    EXPECT_EQ(Component(end, "ResultScreen")["IsAdWatched"], false);
    const Json* watch = Comp(Obj(end, "WinningScreen/Content/Panel/Watch Ad"), "Button");
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ((*watch)["interactable"], true);
    EXPECT_FALSE(Active(Obj(end, "WinningScreen/Content/No Video")));
}

// Watch Ad with no video loaded raises no request, so the menu's coins for a
// video later are paid as coins, not taken for keep playing.
TEST(ScoreResult, WatchAdWithoutAVideoLeavesNoRequestForTheMenusVideo) {
    ScoreRun r({"Test/Low"});
    // The order matters: the first press happens with no video loaded, and only after Home has led
    // to the menu are videos made ready. The menu's own video is then watched to its end, which
    // would expose a request left over from the result.
    std::string s = "wait 20.1\n" + std::string(kWatchAd) + "frames 1\ndump @pressed\n";
    s += "click WinningScreen/Content/Panel/Home\nframes 2\n";
    s += "ads ready\nvideo watch\nwait 2\ncall MenuHandler.TapOnVideoBtn\nframes 1\n";
    s += "click PanelCoins/Content/Image/PanelLoadAd/ButtonAds\nframes 302\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    const Json& pressed = r.run.Dump("pressed");
    EXPECT_EQ(Component(pressed, "StackManager")["IsKeepPlaying"], false);
    EXPECT_EQ(Stack(pressed), std::vector<std::string>{"WinningScreen"});
    const Json& end = r.run.Dump("end");
    // A leftover keep playing request would have taken this reward, and the balance would have
    // stayed at its 300.
    EXPECT_EQ(end["prefs"]["Vombleton"], 400) << "the menu's video paid its coins";
    EXPECT_EQ(Component(end, "StackManager")["IsKeepPlaying"], false);
}

TEST(ScoreResult, RestartDealsAFreshGameAndHomeGoesToTheMenu) {
    ScoreRun restart({"Test/Low"});
    // The wait of 22.5 s covers the flight, the burst and the full countdown after its refill.
    // KeepPlaying then gives a second round, whose end shows the result that Restart is pressed
    // on.
    std::string s = std::string(kBallArrives) + std::string(kThrowLow) + "wait 22.5\n";
    s += "call ResultScreen.KeepPlaying\nwait 20.1\n";
    s += "click WinningScreen/Content/Panel/Restart\nframes 2\n";
    ASSERT_EQ(restart.run.Play(s), app::kExitOk) << restart.run.errors();
    const Json& fresh = restart.run.Dump("end");
    EXPECT_EQ(ScoreText(fresh), "0");
    EXPECT_EQ(Component(fresh, "ResultScreen")["IsAdWatched"], false);
    EXPECT_EQ(Component(fresh, "ResultScreen")["IsGameOver"], false);
    EXPECT_EQ(Obj(fresh, "WinningScreen"), nullptr);
    EXPECT_TRUE(Stack(fresh).empty());
    EXPECT_TRUE(Active(Obj(fresh, "Slingshot")));
    // The first game earned 2: one point for the hit and one for the clue abandoned by keep
    // playing. Restart clears the game's own state but not the stored best.
    EXPECT_EQ(fresh["prefs"]["HighScore"], 2) << "the best of the first game was kept";

    ScoreRun home({"Test/Low"});
    ASSERT_EQ(home.run.Play("wait 20.1\nclick WinningScreen/Content/Panel/Home\nframes 2\n"),
              app::kExitOk)
        << home.run.errors();
    const Json& menu = home.run.Dump("end");
    // The score scene must be gone, and one MenuHandler means the menu was loaded once rather than
    // added beside it.
    EXPECT_EQ(Obj(menu, "ScoringGame"), nullptr);
    EXPECT_EQ(CountWith(menu, "MenuHandler"), 1);
    EXPECT_TRUE(Stack(menu).empty());
    EXPECT_EQ(Cues(menu, "click").size(), 1u);
}

// ============================================================================
// Sharing the result.
// ============================================================================

struct PngSize {
    // Both sizes stay 0 when a file is not a readable PNG, so a comparison with the expected size
    // fails.
    int width = 0, height = 0;
};

// Reads the size straight from the header. A PNG has an 8-byte signature, then the length and type
// of its first chunk at 4 bytes each, so the width is at byte 16 and the height at byte 20. Both
// end before byte 24, which is why shorter files are turned away first.
PngSize ReadPngSize(const fs::path& file) {
    std::string bytes = ReadAll(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {};
    // PNG numbers store the high byte first: 00 00 05 00 is 5 * 256 = 1280 and 00 00 02 D0 is 512
    // + 208 = 720. The casts matter where char is signed: D0 would then count as -48, and its sign
    // bits would spoil the whole number.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

TEST(ScoreShare, OnTheDesktopTheScreenshotIsSavedAndThePlayerToldWhere) {
    ScoreRun r({"Test/Low"});
    // One frame after the press the message must be up, and 4.5 s later it must have gone with no
    // further input.
    std::string s = "wait 20.1\nclick WinningScreen/Content/Panel/Share\nframes 1\ndump @shared\n";
    s += "wait 4.5\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    fs::path file = r.run.data() / "GameOverScreenShot" / "DiedScreenShot.png";
    ASSERT_TRUE(fs::exists(file));
    PngSize size = ReadPngSize(file);
    EXPECT_EQ(size.width, 1280);
    EXPECT_EQ(size.height, 720);

    const Json& shared = r.run.Dump("shared");
    // The game reports the path in normalised form, so the expected text is normalised too before
    // the log and the message are compared with it.
    std::string path = fs::path(file).lexically_normal().string();
    EXPECT_TRUE(Logged(shared, path));
    EXPECT_EQ(TextAt(shared, "ScreenshotSaved/Message"), "Screenshot saved to " + path);
    EXPECT_EQ(Stack(shared), std::vector<std::string>{"WinningScreen"}) << "the result stays";
    EXPECT_TRUE(shared["android"].empty()) << "no intent on the desktop";
    EXPECT_EQ(Obj(r.run.Dump("end"), "ScreenshotSaved"), nullptr) << "the message goes by itself";
}

// Links planted in the data folder are never written through: the picture
// lands in the game's own folder, or nowhere and the player is told.
TEST(ScoreShare, PlantedLinksAreNeverWrittenThrough) {
    struct Case {
        const char* name;
        bool folderIsLink;  // GameOverScreenShot itself links to the folder outside
        bool targetExists;  // what DiedScreenShot.png.tmp links to exists already
    };
    const Case cases[] = {
        {"temporary name links to a file", false, true},
        {"temporary name links to nowhere", false, false},
        {"folder links elsewhere", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreRun r({"Test/Low"});
        TempFolder outside;
        const fs::path folder = r.run.data() / "GameOverScreenShot";
        const fs::path victim = outside.path() / "victim.png";
        // The data folder is made before the run starts, as the links have to be in place when the
        // game comes to save its picture.
        fs::create_directories(r.run.data());
        if (c.folderIsLink) {
            // Some systems refuse to create symbolic links without special rights. The test is
            // then skipped, since it has nothing to check.
            if (!MakeSymlink(outside.path(), folder)) GTEST_SKIP() << kNoSymlinks;
        } else {
            fs::create_directories(folder);
            // Known contents let the test tell an overwritten file from an untouched one. In the
            // second case the file is left out, so the link leads nowhere.
            if (c.targetExists) std::ofstream(victim) << "not to be touched";
            if (!MakeSymlink(victim, folder / "DiedScreenShot.png.tmp"))
                GTEST_SKIP() << kNoSymlinks;
        }
        std::string s = "wait 20.1\nclick WinningScreen/Content/Panel/Share\nframes 1\n";
        s += "dump @shared\n";
        ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
        const Json& shared = r.run.Dump("shared");
        if (c.targetExists) {
            EXPECT_EQ(ReadAll(victim), "not to be touched");
        } else {
            // A link to nowhere needs its own check, because an ordinary open for writing would
            // follow it and create the missing file outside the folder. The case with a linked
            // folder also ends here, as no victim was made for it.
            EXPECT_FALSE(fs::exists(victim));
        }
        // Nothing at all appeared outside the data folder.
        for (const auto& e : fs::directory_iterator(outside.path()))
            EXPECT_EQ(e.path(), victim) << "written outside: " << e.path();
        if (c.folderIsLink) {
            EXPECT_TRUE(Logged(shared, folder.string() + " is a symbolic link"));
            EXPECT_EQ(TextAt(shared, "ScreenshotSaved/Message"),
                      "The screenshot could not be saved");
        } else {
            const fs::path file = folder / "DiedScreenShot.png";
            // symlink_status looks at the entry itself without following it, so a link left under
            // the final name would fail here even if it led to a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
            EXPECT_EQ(ReadPngSize(file).width, 1280);
            EXPECT_EQ(TextAt(shared, "ScreenshotSaved/Message"),
                      "Screenshot saved to " + file.lexically_normal().string());
        }
    }
}

TEST(ScoreShare, OnAndroidTheIntentCarriesAContentUriTheTextAndTheType) {
    ScoreRun r({"Test/Low"});
    r.run.platform = "android";
    std::string s = "wait 20.1\nclick WinningScreen/Content/Panel/Share\nframes 1\n";
    // Share is pressed twice to show that the result remains usable after a share and that the
    // second press builds a complete intent of its own.
    s += "click WinningScreen/Content/Panel/Share\nframes 1\n";
    ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
    EXPECT_TRUE(fs::exists(r.run.data() / "GameOverScreenShot" / "DiedScreenShot.png"));
    const Json& end = r.run.Dump("end");
    EXPECT_EQ(Obj(end, "ScreenshotSaved"), nullptr);

    // Each share: the steps of one intent, in order.
    std::vector<std::string> steps;
    // Each recorded step is flattened to one line of the form "op class.member | arg | arg", for
    // instance "call android.content.Intent.setType | image/png". Member and arguments are
    // optional, as a "new" step has neither.
    for (const Json& st : end["android"]) {
        std::string line = st["op"].get<std::string>() + " " + st["class"].get<std::string>();
        if (st.contains("member")) line += "." + st["member"].get<std::string>();
        if (st.contains("args"))
            for (const Json& a : st["args"]) line += " | " + a.get<std::string>();
        steps.push_back(line);
    }
    const std::string intent = "android.content.Intent";
    const std::string store =
        "https://play.example.com/store/apps/details?id=com.example.plonkaroo";
    // The expected steps of one share, in order. @URI and @INTENT are placeholders for object
    // numbers that differ between shares and are filled in below.
    std::vector<std::string> one = {
        "new " + intent,
        "static " + intent + ".ACTION_SEND",
        "call " + intent + ".setAction | android.intent.action.SEND",
        "callStatic android.net.Uri.parse | "
        "content://com.example.plonkaroo.fileprovider/GameOverScreenShot/DiedScreenShot.png",
        "static " + intent + ".EXTRA_STREAM",
        "call " + intent + ".putExtra | android.intent.extra.STREAM | @URI",
        "static " + intent + ".EXTRA_TEXT",
        "call " + intent +
            ".putExtra | android.intent.extra.TEXT | I challenge you to beat my "
            "score in Plonkaroo.Get it from\n\n" +
            store,
        "static " + intent + ".EXTRA_SUBJECT",
        "call " + intent + ".putExtra | android.intent.extra.SUBJECT | Picture Share",
        "call " + intent + ".setType | image/png",
        "static " + intent + ".FLAG_GRANT_READ_URI_PERMISSION",
        "call " + intent + ".addFlags | 1",
        "activity android.app.Activity",
        "call android.app.Activity.startActivity | @INTENT",
    };
    // Must stop the test on failure: the loops below index both shares on the assumption that all
    // the steps are there.
    ASSERT_EQ(steps.size(), 2 * one.size()) << "two presses, two shares";
    for (std::size_t share = 0; share < 2; ++share) {
        const Json& all = end["android"];
        // A share has 15 steps, so the second starts at 15. In each, step 0 creates the intent and
        // step 3 parses the uri, and their results are the numbers by which later steps refer to
        // those objects.
        std::size_t base = share * one.size();
        int intentId = all[base]["result"];
        int uriId = all[base + 3]["result"];
        for (std::size_t i = 0; i < one.size(); ++i) {
            // Works on a copy, so the placeholders are still in the list when the second share is
            // compared.
            std::string want = one[i];
            // Replaces a placeholder by "@" and the number, so with id 7 "@URI" becomes "@7".
            // Lines without the placeholder stay as they are.
            auto put = [&](const std::string& mark, int id) {
                if (auto at = want.find(mark); at != std::string::npos)
                    want.replace(at, mark.size(), "@" + std::to_string(id));
            };
            put("@URI", uriId);
            put("@INTENT", intentId);
            EXPECT_EQ(steps[base + i], want) << "share " << share << ", step " << i;
        }
    }
}

// ============================================================================
// Feedback on the HUD: the rising "+1", the urgent end of the countdown.
// ============================================================================

// "+1" rises from the score label as it goes up, and fades; with reduced
// motion it stands still for the same time.
TEST(ScoreFeedback, APointRisesFromTheLabelOrStandsStillWithReducedMotion) {
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced" : "full");
        ScoreRun r({"Test/Low"});
        std::string s = reduce ? "pref ReduceMotion 1\n" : "";
        s += std::string(kBallArrives) + std::string(kThrowLow);
        // 150 consecutive dumps cover 2.5 s after the release, so the whole life of the "+1" can
        // be followed frame by frame, including its end.
        for (int i = 0; i < 150; ++i) s += "frames 1\ndump @f" + std::to_string(i) + "\n";
        ASSERT_EQ(r.run.Play(s), app::kExitOk) << r.run.errors();
        std::vector<float> ys, alphas;
        int first = -1, last = -1;
        for (int i = 0; i < 150; ++i) {
            const Json& d = r.run.Dump("f" + std::to_string(i));
            const Json* plus = Obj(d, "Canvas/HUD/Score/Plus");
            // Frames before the point and after the fade have no such object and are left out of
            // both lists.
            if (!plus) continue;
            const Json* face = Comp(Obj(d, "Canvas/HUD/Score/Plus/Face"), "Text");
            ASSERT_NE(face, nullptr);
            EXPECT_EQ((*Comp(plus, "Text"))["text"], "+1");
            EXPECT_EQ((*face)["text"], "+1");
            EXPECT_EQ(ScoreText(d), "1") << "it comes with the point";
            ys.push_back((*plus)["anchoredPosition"][1]);
            alphas.push_back((*face)["color"][3]);
            if (first < 0) first = i;
            last = i;
        }
        // 0.8 s at 60 frames a second are 48 frames; the bounds of 40 and 50 allow for the frames
        // at either end.
        ASSERT_GE(ys.size(), 40u) << "a hit shows +1 for 0.8 s";
        EXPECT_LE(ys.size(), 50u);
        // If the number shows in dumps 80 to 127, then 127 - 80 + 1 = 48 must equal the frames
        // counted. A gap in between would make the count smaller than the span.
        EXPECT_EQ(last - first + 1, static_cast<int>(ys.size())) << "in one piece";
        EXPECT_LT(last, 149) << "then it goes";
        if (reduce) {
            EXPECT_EQ(ys.front(), ys.back()) << "no rising number";
            EXPECT_EQ(alphas.back(), 1.0f) << "shown still, fully";
        } else {
            EXPECT_GT(ys.back(), ys.front() + 20) << "it rises";
            EXPECT_LT(alphas.back(), 0.5f) << "and fades";
        }
    }
}

// The last 5 s of the countdown: the bar turns red and a tick sounds as each
// second begins; the sound switch silences the tick, and a hit's refill
// brings the calm bar back.
TEST(ScoreFeedback, TheLastFiveSecondsOfTheCountdownAreRedAndTick) {
    ScoreRun r({"Test/Low"});
    // The three waits end at 14.8 s, 15.3 s and 20.3 s, so 5.2 s are left in the calm dump, 4.7 s
    // in the urgent one, and the final dump lies past the end of the round.
    ASSERT_EQ(r.run.Play("wait 14.8\ndump @calm\nwait 0.5\ndump @urgent\nwait 5\n"), app::kExitOk)
        << r.run.errors();
    auto fill = [](const Json& d) {
        return (*Comp(Obj(d, "Canvas/HUD/Timer/Fill"), "Image"))["sprite"].get<std::string>();
    };
    const Json& calm = r.run.Dump("calm");
    EXPECT_EQ(Component(calm, "CountdownUrgency")["urgent"], false);
    EXPECT_EQ(fill(calm), "timer_fill");
    EXPECT_TRUE(Cues(calm, "tick").empty());
    const Json& urgent = r.run.Dump("urgent");
    EXPECT_EQ(Component(urgent, "CountdownUrgency")["urgent"], true);
    EXPECT_EQ(fill(urgent), "timer_fill_urgent");
    const std::vector<const Json*> ticks = Cues(r.run.Dump("end"), "tick");
    ASSERT_EQ(ticks.size(), 5u) << "at 5, 4, 3, 2 and 1 s left";
    // 5 s are left after 15 s, at frame 900, give or take two for rounding and for how cues are
    // numbered. The ticks after it must follow at exactly 60 frames each.
    EXPECT_NEAR((*ticks[0])["frame"].get<int>(), 15 * 60, 2);
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ((*ticks[i])["frame"].get<int>() - (*ticks[i - 1])["frame"].get<int>(), 60);
    EXPECT_GT((*ticks[0])["volume"].get<float>(), 0.f);
    EXPECT_NE(fill(r.run.Dump("end")), "timer_fill_urgent") << "the round is over";

    ScoreRun quiet({"Test/Low"});
    ASSERT_EQ(quiet.run.Play("pref Sound 0\nwait 20.5\n"), app::kExitOk) << quiet.run.errors();
    // Silenced means volume 0, not a missing cue: a tick may still be listed, but it must not be
    // audible.
    for (const Json* t : Cues(quiet.run.Dump("end"), "tick"))
        EXPECT_EQ((*t)["volume"].get<float>(), 0.f) << "the sound switch is off";

    // A hit touching just before 5 s are left, its burst ending just after:
    // the refill ends the urgency at once, and no more ticks come.
    ScoreRun refill({"Test/Low"});
    // The throw starts at frame 800 and its touch comes around frame 856. The burst then runs past
    // frame 900, where 5 s are left and the first tick sounds. The dump is at frame 956, four
    // frames before a second tick would be due.
    ASSERT_EQ(
        refill.run.Play("frames 800\n" + std::string(kThrowLow) + "wait 2.5\ndump @refilled\n"),
        app::kExitOk)
        << refill.run.errors();
    const Json& after = refill.run.Dump("refilled");
    ASSERT_EQ(ScoreText(after), "1") << "the throw must hit the target";
    EXPECT_EQ(Component(after, "CountdownUrgency")["urgent"], false);
    EXPECT_EQ(fill(after), "timer_fill");
    EXPECT_EQ(Cues(after, "tick").size(), 1u) << "at 5 s left, before the refill";
}

}  // namespace
