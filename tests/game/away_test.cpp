// The game going out of sight mid-play (another app in front, the page's tab
// behind another, the window minimised) and coming back, through whole
// headless runs: by the script's hide and show, and by the window events SDL
// sends (a browser's tab switch sends focus lost, hidden, shown, focus
// gained; a desktop minimise sends minimised and restored).
#include <SDL2/SDL.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"

namespace {

using namespace game_run;

// Level 1's ball arrives at the wait point (-6, -1.82) by frame 36; this
// pulls it to the reach at 45 degrees and holds it there from frame 63 on,
// far enough for a throw.
constexpr std::string_view kPullHeld =
    "frames 60\nwpress -6 -1.82\nframes 1\nwmove -6.85 -2.634\nframes 2\n";

// Window events pushed into SDL's queue before given frames.
struct WindowEvents {
    std::map<unsigned long long, std::vector<Uint8>> at;
    void BeforeFrame(unsigned long long frame) const {
        auto it = at.find(frame);
        if (it == at.end()) return;
        for (Uint8 what : it->second) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = what;
            SDL_PushEvent(&e);
        }
    }
};

struct AwayCase {
    const char* name;
    std::string away, back;  // script lines (hide, show, or frames while SDL's events come)
    WindowEvents events;
};

std::vector<AwayCase> AwayCases() {
    return {
        {"the script's hide and show", "hide\n", "show\n", {}},
        {"a browser tab behind another",
         "",
         "",
         {{{70, {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN}},
           {100, {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED}}}}},
        {"a minimised window",
         "",
         "",
         {{{70, {SDL_WINDOWEVENT_MINIMIZED}}, {100, {SDL_WINDOWEVENT_RESTORED}}}}},
    };
}

// Away from frame 70 to frame 100 whichever way the case goes; "dump @held"
// just before, "dump @away" at frame 90.
std::string AwayScript(const AwayCase& c, std::string_view then) {
    return std::string(kPullHeld) + "frames 7\ndump @held\n" + c.away +
           "frames 20\ndump @away\nframes 10\n" + c.back + std::string(then);
}

void Prepare(GameRun& run, const AwayCase& c) {
    if (c.events.at.empty()) return;
    run.sdlEvents = true;
    run.beforeFrame = [events = c.events](unsigned long long f) { events.BeforeFrame(f); };
}

TEST(Away, APullInProgressSlidesBackUnthrown) {
    // The same pull, let go while in sight, throws.
    GameRun thrown;
    ASSERT_EQ(thrown.Play(std::string(kPullHeld) + "release\nframes 2\n"), app::kExitOk)
        << thrown.errors();
    ASSERT_EQ(Component(thrown.Dump("end"), "SlingShot")["slingshotState"], "BirdFlying");

    for (const AwayCase& c : AwayCases()) {
        SCOPED_TRACE(c.name);
        GameRun run;
        Prepare(run, c);
        ASSERT_EQ(run.Play(AwayScript(c, "frames 30\n")), app::kExitOk) << run.errors();
        // While away the game stands still: the ball waits where it was held.
        const Json& away = run.Dump("away");
        EXPECT_EQ(Component(away, "SlingShot")["slingshotState"], "UserPulling");
        const Json* held = Obj(run.Dump("held"), "BirdPanel/redBird0");
        const Json* still = Obj(away, "BirdPanel/redBird0");
        ASSERT_TRUE(held && still);
        EXPECT_LT((*held)["position"][0].get<float>(), -6.8f) << "pulled to the reach";
        EXPECT_EQ((*still)["position"], (*held)["position"]);
        EXPECT_TRUE(Logged(away, "App hidden"));
        // Back in sight, it slid home: no throw, and the ball is still the
        // first of three.
        const Json& end = run.Dump("end");
        EXPECT_EQ(Component(end, "SlingShot")["slingshotState"], "Idle");
        const Json* ball = Obj(end, "BirdPanel/redBird0");
        ASSERT_NE(ball, nullptr);
        EXPECT_NEAR((*ball)["position"][0].get<float>(), -6, 1e-4);
        EXPECT_NEAR((*ball)["position"][1].get<float>(), -1.82, 1e-4);
        EXPECT_EQ((*Comp(ball, "Rigidbody2D"))["isKinematic"], true);
        EXPECT_TRUE(Cues(end, "whoosh").empty()) << "no throw";
        EXPECT_EQ(Component(end, "GameManager")["currentBirdIndex"], 0);
        EXPECT_TRUE(Logged(end, "App shown"));
    }
}

// Back in a level (no clock runs), the ball that slid home is pulled and
// thrown at once, with no tap to go on first.
TEST(Away, ALevelGoesOnAtOnceAndTheNextPullThrows) {
    for (const AwayCase& c : AwayCases()) {
        SCOPED_TRACE(c.name);
        GameRun run;
        Prepare(run, c);
        std::string pull =
            "frames 12\nwpress -6 -1.82\nframes 1\nwmove -6.85 -2.634\nframes 2\n"
            "release\nframes 2\n";
        ASSERT_EQ(run.Play(AwayScript(c, pull)), app::kExitOk) << run.errors();
        EXPECT_EQ(Component(run.Dump("end"), "SlingShot")["slingshotState"], "BirdFlying");
        EXPECT_EQ(Cues(run.Dump("end"), "whoosh").size(), 1u);
    }
}

// Score mode's countdown counts only what the player saw: away, and back
// until a tap, it holds; the tap only goes on.
TEST(Away, BackInATimedRoundTheCountdownWaitsForATap) {
    for (const char* tap : {"press 640 200\nframes 1\nrelease\n",
                            "key Return down\nframes 1\n"
                            "key Return up\n"}) {
        SCOPED_TRACE(tap);
        GameRun run("Score");
        std::string s =
            "frames 120\ndump @before\nhide\nframes 600\nshow\nframes 120\n"
            "dump @waiting\n" +
            std::string(tap) + "frames 60\ndump @going\n";
        ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
        float before = Component(run.Dump("before"), "ResultScreen")["TimerValue"];
        const Json& waiting = run.Dump("waiting");
        EXPECT_EQ(Component(waiting, "ResultScreen")["TimerValue"].get<float>(), before);
        EXPECT_EQ(Component(waiting, "ResultScreen")["IsTimerStart"], true);
        const Json& going = run.Dump("going");
        EXPECT_NEAR(Component(going, "ResultScreen")["TimerValue"].get<float>(), before - 1.f,
                    2.f / 60);
        EXPECT_EQ(Component(going, "ResultScreen")["IsGameOver"], false);
        EXPECT_EQ(Component(going, "SlingShotScore")["slingshotState"], "Idle")
            << "the tap pressed nothing of the game";
        EXPECT_TRUE(Stack(going).empty());
    }
}

// Where the clock is not running (the round is over), coming back needs no
// tap: the back key clicks over the result at once, as it does in sight.
TEST(Away, AfterTheRoundNothingWaits) {
    GameRun run("Score");
    std::string s =
        "frames 1210\nback\nframes 2\ndump @over\nhide\nframes 30\nshow\nframes 2\n"
        "back\nframes 2\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& over = run.Dump("over");
    ASSERT_EQ(Component(over, "ResultScreen")["IsGameOver"], true);
    ASSERT_EQ(Cues(over, "click").size(), 1u);
    EXPECT_EQ(Cues(run.Dump("end"), "click").size(), 2u);
}

}  // namespace
