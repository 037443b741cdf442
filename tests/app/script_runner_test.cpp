// The script runner against a world built in the test: no run, no scenes.
#include "app/script_runner.h"

#include <sstream>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "engine/core/log.h"
#include "engine/runtime/context.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "tests/app/script_probe.h"

namespace {

using app::CompareOp;
using app::ScriptValue;
using eng::Json;

// Drives ScriptRunner by hand on a small object tree. Nothing here advances frames: the runner
// reports how many frames a command wants, and the tests check that number.
class RunnerOnAWorld : public testing::Test {
  protected:
    void SetUp() override {
        eng::Log::SetEcho(false);
        // The world comes first because InstantiateJson takes no world argument, yet its objects
        // must end up in this one.
        world_ = std::make_unique<eng::World>();
        eng::InstantiateJson(Json::parse(R"({
            "name": "Panel", "components": [{"type": "ScriptProbe"}],
            "children": [
                {"name": "Label", "components": [{"type": "Text", "text": "Ready"}]},
                {"name": "Go", "components": [{"type": "Button"}],
                 "children": [{"name": "Face"}]},
                {"name": "Asleep", "active": false}
            ]})"));
        // The path is relative to Panel, the single root object. The listener counts clicks in the
        // test itself, apart from the probe's own Clicks.
        auto* go = world_->Roots()[0]->transform().Find("Go");
        go->gameObject().GetComponent<eng::Button>()->onClick.AddListener([this] { ++clicks_; });
    }
    void TearDown() override {
        // Destroys the world, and with it the listener that points back at this fixture, while the
        // fixture is still whole and the log is still quiet.
        world_.reset();
        eng::Log::SetEcho(true);
    }

    // Plays `text` command by command; the frames each asked for, or -1 for
    // a failed command (which ends the play).
    std::vector<long long> Play(const std::string& text) {
        auto parsed = app::ParseScript(text, "t.txt");
        EXPECT_FALSE(parsed.error) << parsed.error->message;
        script_ = std::move(*parsed.script);
        // A new runner is made for each play, but the world stays, so effects of one play are
        // visible to the next within a test.
        app::ScriptRunner runner(*world_, script_, err_);
        std::vector<long long> frames;
        for (const auto& c : script_.commands) {
            auto step = runner.Run(c);
            // -1 keeps a failure apart from 0, which is the normal answer of a command that needs
            // no frames.
            frames.push_back(step.ok ? step.frames : -1);
            if (!step.ok) break;
        }
        return frames;
    }

    // Declared before world_, so it is built first and outlives it.
    eng::Context context_;
    std::unique_ptr<eng::World> world_;
    app::Script script_;
    std::ostringstream err_;
    int clicks_ = 0;
};

// wait 1.5 asks for 90 frames at 60 a second, frames 4 for 4, and a click for 1 so that its effect
// can play out; the other eight commands ask for none. A total of 2 leaves the probe Calm, since
// Busy starts above 2.
TEST_F(RunnerOnAWorld, CommandsActAtOnceAndAskForTheirFrames) {
    auto frames = Play(R"(wait 1.5
frames 4
click Go/Face
expect text Panel/Label == "Ready"
expect object Asleep inactive
expect object Nowhere missing
pref Coins 300
expect pref Coins >= 300
call ScriptProbe.Add 2
expect ScriptProbe.Clicks == 2
expect ScriptProbe.mood == Calm
)");
    EXPECT_EQ(frames, (std::vector<long long>{90, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(clicks_, 1);  // the nearest button above the face
    EXPECT_EQ(eng::Prefs::GetInt("Coins"), 300);
    EXPECT_EQ(err_.str(), "");
}

// Each failure names the line and what was found instead, asks for no
// frames, and the commands after it do not run.
TEST_F(RunnerOnAWorld, FailuresNameTheLineAndWhatWasFound) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"expect text Label == \"Gone\"",
         "t.txt:2: expect text Label == \"Gone\": found \"Ready\""},
        {"click Asleep", "t.txt:2: click Asleep: the object is inactive"},
        {"click Label", "t.txt:2: click Label: no button at or above Panel/Label (at Panel/Label)"},
        {"expect object Go missing", "t.txt:2: expect object Go missing: found it active"},
        {"expect ScriptProbe.Clicks > 0", "t.txt:2: expect ScriptProbe.Clicks > 0: found 0"},
        {"expect pref Nope == 1", "t.txt:2: expect pref Nope == 1: no preference 'Nope'"},
        {"call ScriptProbe.Add",
         "t.txt:2: call ScriptProbe.Add: ScriptProbe.Add needs an argument"},
        {"expect log \"never said\"",
         "t.txt:2: expect log \"never said\": no log line contains \"never said\""},
    };
    for (const auto& c : cases) {
        err_.str("");
        clicks_ = 0;
        auto frames = Play(std::string("frames 1\n") + c.line + "\nclick Go\n");
        EXPECT_EQ(frames, (std::vector<long long>{1, -1})) << c.line;
        // The whole text is compared, so a failure must write exactly one line.
        EXPECT_EQ(err_.str(), std::string(c.message) + "\n");
        EXPECT_EQ(clicks_, 0) << c.line;
    }
}

// Checks Compare on its own, without a world or a parser.
TEST(ScriptCompare, NumbersWordsTextsAndLists) {
    auto number = [](double n) {
        ScriptValue v;
        v.kind = ScriptValue::Kind::Number;
        v.number = n;
        return v;
    };
    // Leaves kind at its default, unlike number above.
    auto word = [](std::string w) {
        ScriptValue v;
        v.text = std::move(w);
        return v;
    };
    struct Case {
        Json found;
        CompareOp op;
        ScriptValue value;
        bool holds;
    } cases[] = {
        {Json(3), CompareOp::Eq, number(3), true},
        {Json(0.1f), CompareOp::Eq, number(0.1), true},  // float noise is equal
        {Json(2.5), CompareOp::Lt, number(3), true},
        {Json(3), CompareOp::Ge, number(3), true},
        {Json(3), CompareOp::Gt, number(3), false},
        {Json(true), CompareOp::Eq, word("true"), true},
        {Json(false), CompareOp::Ne, word("true"), true},
        {Json("Won"), CompareOp::Eq, word("Won"), true},
        {Json("Won"), CompareOp::Eq, word("Lost"), false},
        {Json::array({1, 2, 0}), CompareOp::Eq, word("[1,2,0]"), true},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(app::Compare(c.found, c.op, c.value, why), c.holds)
            << c.found.dump() << " " << app::OpText(c.op) << " " << c.value.text;
        // A comparison that is simply false, such as 3 > 3, leaves why empty. It is filled when
        // the two sides cannot be compared, as with 'Won' < 1 below.
        EXPECT_EQ(why, "");
    }
    std::string why;
    EXPECT_FALSE(app::Compare(Json("Won"), CompareOp::Lt, number(1), why));
    EXPECT_EQ(why, "found 'Won', not a number");
}

}  // namespace
