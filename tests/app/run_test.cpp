// Scripted headless runs against the small scene in data/scenes.
#include "app/runtime.h"

#include "engine/core/dump_hooks.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/system.h"
#include "engine/platform/remote_config.h"
#include "tests/support/env.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder for the script, the save data and the outputs, and runs
// the whole application in this process through app::Run. Results are read back from the exit
// status, err_, the dump files and the shared log.
class ScriptedRun : public testing::Test {
  protected:
    void SetUp() override {
        // Made up front because a test may place a file in it before the run, and an ofstream does
        // not create missing folders.
        fs::create_directories(dir_ / "data");
        // The echo switch is shared by the whole process, so TearDown has to turn it back on for
        // the tests that follow.
        eng::Log::SetEcho(false);
    }
    void TearDown() override { eng::Log::SetEcho(true); }

    // Runs `script` headless on the test scenes; the messages land in err_.
    int RunScript(const std::string& script, app::Options o = {}) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // Run opens the file.
        std::ofstream(dir_ / "script.txt") << script;
        o.headless = true;
        o.script = (dir_ / "script.txt").string();
        return Run(o);
    }
    // Does not force headless, unlike RunScript: a caller that leaves it unset asks for a windowed
    // start. The options come by value, so a test can reuse its own copy with the dataDir still
    // unset.
    int Run(app::Options o, std::string assets = PLONK_TEST_DATA) {
        // Fills in the scratch folder when the test names none, so save data stays inside it.
        if (o.dataDir.empty()) o.dataDir = (dir_ / "data").string();
        // Cleared at each start: err_ holds the messages of the latest run only.
        err_.str("");
        app::RunEnvironment env;
        env.assetDir = std::move(assets);
        env.err = &err_;
        env.logFile = logFile_;
        return app::Run(o, env);
    }
    // Binary mode keeps the bytes as they are, which the byte-for-byte comparisons depend on. A
    // file that cannot be opened reads as an empty string.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string Where(int line) const {
        return (dir_ / "script.txt").string() + ":" + std::to_string(line) + ": ";
    }

    // Must stay above dir_: members are initialised in the order they are declared, and dir_ takes
    // its path from this one.
    TempFolder scratch_;
    fs::path dir_ = scratch_.path();
    std::ostringstream err_;
    std::string logFile_;  // the run's log file, when set
};

// The script's numbers follow from 60 frames a second: 2 frames and then 0.5 s, which is 30 more,
// give 32. The clock set to 09:30:58 passes 09:31:00 after 2.5 s, hence minute 31 and second 0.
// Clicks reach 3 by the button, its caption and Add 1, stay there for LockedBtn, and become 4 with
// the real press. World point 0 0 lands at 640 360, the middle of the default 1280x720.
TEST_F(ScriptedRun, CommandsTakeEffectAndExpectsPass) {
    const std::string script = R"(# a pref given first is there when the scene wakes
pref Start 5
expect ScriptProbe.StartValue == 5
frames 2
expect ScriptProbe.Frames == 2
wait 0.5
expect ScriptProbe.Frames == 32
clock 2024-03-01T09:30:58
wait 2.5                         # the clock runs on with game time
expect ScriptProbe.ClockMinute == 31
expect ScriptProbe.ClockSecond == 0
click Panel/OkBtn
expect ScriptProbe.Clicks == 1
click OkBtn/Caption              # a child of the button reaches it too
call ScriptProbe.Add 1
expect ScriptProbe.Clicks == 3
expect ScriptProbe.mood == Busy
expect text Canvas/Panel/Score == "3"
expect text Score != "4"
click LockedBtn                  # not interactable: nothing happens
expect ScriptProbe.Clicks == 3
expect object Probe/Hidden inactive
expect object Canvas/Panel active
expect object Panel/Nowhere missing
call ScriptProbe.Say "hello there"
expect log "hello there"
pref Coins 1000
pref Name "Plonk"
expect pref Coins >= 999.5
expect pref Name == "Plonk"
back
frames 1
expect ScriptProbe.Backed == true
wpress 0 0
frames 1
release
expect ScriptProbe.PressX == 640
expect ScriptProbe.PressY == 360
press 100 50.5
frames 1
expect ScriptProbe.PressY == 50.5
release
press 640 360                    # a real press and release over the button
frames 1
release
frames 1
expect ScriptProbe.Clicks == 4
remote Version 2
screenshot SHOT
dump DUMP
)";
    // A raw string cannot take in the temporary paths, so SHOT and DUMP stand for them until here.
    // The search is case-sensitive and passes over the command words "screenshot" and "dump".
    std::string s = script;
    s.replace(s.find("SHOT"), 4, (dir_ / "shot.png").string());
    s.replace(s.find("DUMP"), 4, (dir_ / "mid.json").string());
    EXPECT_EQ(RunScript(s), app::kExitOk) << err_.str();
    // A PNG file opens with one non-text byte followed by these three letters, hence the offset of
    // 1.
    EXPECT_EQ(Read(dir_ / "shot.png").substr(1, 3), "PNG");
    // This dump was written by the script's own last command, not by the --dump option, so it
    // shows the state after all the lines before it.
    auto mid = nlohmann::json::parse(Read(dir_ / "mid.json"));
    EXPECT_EQ(mid["prefs"]["Name"], "Plonk");
    EXPECT_FLOAT_EQ(mid["platform"]["remote"]["Version"].get<float>(), 2.0f)
        << "published by the script";
}

struct FailCase {
    std::string line;   // run after "frames 1", on line 2
    std::string found;  // what the message reports
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.line;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// beside the one ScriptedRun already has.
class FailingExpect : public ScriptedRun, public testing::WithParamInterface<FailCase> {};

TEST_P(FailingExpect, ExitsOneNamingLineAndFinding) {
    int status = RunScript("frames 1\n" + GetParam().line + "\nexpect log \"never reached\"\n");
    EXPECT_EQ(status, app::kExitExpectFailed);
    std::string err = err_.str();
    EXPECT_NE(err.find(Where(2) + GetParam().line), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().found), std::string::npos) << err;
    EXPECT_EQ(err.find(Where(3)), std::string::npos) << "the run goes on after a failure";
}

// Each line runs after a single frame, so Frames is 1, Clicks is still 0 (the label reads "0") and
// no Coins preference exists. An inactive object counts as present: "missing" fails on Hidden with
// "found it inactive". The call rows show that an argument is checked against the operation when
// the line runs: Add takes a whole number and Bump takes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FailingExpect,
    testing::Values(FailCase{"expect ScriptProbe.Frames == 2", "found 1"},
                    FailCase{"expect ScriptProbe.Frames > 1", "found 1"},
                    FailCase{"expect ScriptProbe.mood == Busy", "found 'Calm'"},
                    FailCase{"expect ScriptProbe.Backed == true", "found false"},
                    FailCase{"expect ScriptProbe.Speed == 1", "ScriptProbe has no field 'Speed'"},
                    FailCase{"expect Slingshot.Speed == 1", "no component type 'Slingshot'"},
                    FailCase{"expect ScriptProbe.mood < 3", "not a number"},
                    FailCase{"expect text Score == \"7\"", "found \"0\""},
                    FailCase{"expect text Panel == \"7\"", "has no text label"},
                    FailCase{"expect object Probe/Hidden active", "found it inactive"},
                    FailCase{"expect object Hidden missing", "found it inactive"},
                    FailCase{"expect pref Coins == 3", "no preference 'Coins'"},
                    FailCase{"expect log \"no such line\"", "no log line contains"},
                    FailCase{"click Panel/Nowhere", "no object matches the path"},
                    FailCase{"click kBtn", "no object matches the path"},  // parts end at a '/'
                    FailCase{"click Hidden", "the object is inactive"},
                    FailCase{"click Score", "no button at or above"},
                    FailCase{"call ScriptProbe.Fly", "has no operation 'Fly'"},
                    FailCase{"call ScriptProbe.Add", "needs an argument"},
                    FailCase{"call ScriptProbe.Add x", "expected a whole number"},
                    FailCase{"call ScriptProbe.Bump 2", "takes no argument"}));

TEST_F(ScriptedRun, MalformedScriptRunsNothing) {
    app::Options o;
    o.dump = (dir_ / "out.json").string();
    int status = RunScript("pref Coins 5\nframes 1\nexpect ScriptProbe.Frames = 1\n", o);
    EXPECT_EQ(status, app::kExitBadInput);
    EXPECT_NE(err_.str().find(Where(3) + "bad OP '='"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(dir_ / "out.json"));
    EXPECT_FALSE(fs::exists(dir_ / "data" / "prefs.json")) << "the pref on line 1 was stored";
}

// A point no screen holds is a slip in the script: nothing runs, and the
// message names its line.
TEST_F(ScriptedRun, PointsFarOffTheScreenAreBadInputNamingTheLine) {
    // The rows take turns between a wrong X and a wrong Y, for pixel commands and world commands
    // alike. The good lines around each one must have no effect.
    for (const std::string line :
         {"press 3000000000 0", "move 0 -1e10", "wpress 5e9 1", "wmove 1 -1e30"}) {
        SCOPED_TRACE(line);
        app::Options o;
        o.dump = (dir_ / "out.json").string();
        int status = RunScript("pref Coins 5\nframes 1\n" + line + "\nrelease\n", o);
        EXPECT_EQ(status, app::kExitBadInput);
        EXPECT_NE(
            err_.str().find(Where(3) + "'" + line.substr(0, line.find(' ')) + "' X and Y are from"),
            std::string::npos)
            << err_.str();
        EXPECT_FALSE(fs::exists(dir_ / "out.json"));
    }
}

TEST_F(ScriptedRun, DumpHasEverySectionAndRepeatsByteForByte) {
    // The clock is set: a run that reads the wall clock cannot repeat.
    const std::string script =
        "clock 2026-12-22T10:00:00\npref Coins 5\nwait 1\nclick OkBtn\nframes 30\n";
    app::Options o;
    // The dumps lie beside the data folder, not in it, so clearing the save data leaves the first
    // one in place for the comparison.
    o.dump = (dir_ / "a.json").string();
    ASSERT_EQ(RunScript(script, o), app::kExitOk) << err_.str();
    fs::remove_all(dir_ / "data");  // the second run starts from the same save data
    o.dump = (dir_ / "b.json").string();
    ASSERT_EQ(RunScript(script, o), app::kExitOk) << err_.str();

    std::string a = Read(dir_ / "a.json");
    EXPECT_EQ(a, Read(dir_ / "b.json"));
    auto j = nlohmann::json::parse(a);
    // The wait gives 60 frames and the frames command 30, yet the count is 91, one more. The throw
    // script further down, which has no clock, pref or click, ends on its bare sum.
    EXPECT_EQ(j["frame"], 91);
    EXPECT_EQ(j["prefs"]["Coins"], 5);
    EXPECT_TRUE(j["panelStack"].is_array());
    EXPECT_TRUE(j["cues"].is_array());
    EXPECT_EQ(j["scene"]["name"], "Start");
    ASSERT_TRUE(j["scene"]["objects"].is_array());
    // Objects keep a fixed order in the dump. SeedChoosesTheRandomRolls relies on the probe being
    // at index 1 as well.
    EXPECT_EQ(j["scene"]["objects"][1]["name"], "Probe");
    EXPECT_NE(std::find(j["log"].begin(), j["log"].end(), "probe clicks 1"), j["log"].end());
}

TEST_F(ScriptedRun, GameContributesDumpSections) {
    // The hook's value takes the place of the panelStack array that a dump has without it, while
    // "coins" adds a section of its own.
    eng::DumpHooks::Register("panelStack", [] { return eng::Json::array({"Settings"}); });
    eng::DumpHooks::Register("coins", [] { return eng::Json(300); });
    app::Options o;
    o.headless = true;
    o.frames = 1;
    o.platform = "android";
    o.dump = (dir_ / "d.json").string();
    int status = Run(o);
    // The hooks are registered for the whole process. They are removed before the ASSERT below
    // because a failing ASSERT leaves the test at once and later dumps would still carry them.
    eng::DumpHooks::Unregister("panelStack");
    eng::DumpHooks::Unregister("coins");
    ASSERT_EQ(status, app::kExitOk) << err_.str();
    auto j = nlohmann::json::parse(Read(dir_ / "d.json"));
    EXPECT_EQ(j["panelStack"], eng::Json::array({"Settings"}));
    EXPECT_EQ(j["coins"], 300);
    EXPECT_EQ(j["platform"]["name"], "android");
}

// The shipped game, thrown once: two runs from fresh save data must agree to
// the byte (physics, random targets, sounds, timings).
TEST_F(ScriptedRun, ShippedLevelRepeatsByteForByte) {
    const std::string assets = std::string(PLONK_SOURCE_DIR) + "/assets";
    // Press, drag and let go, with frames between so the game sees each stage. It takes 60 + 5 +
    // 10 + 180 frames, the 255 checked at the end.
    std::ofstream(dir_ / "throw.txt") << "wait 1\nwpress -6 -1.8\nframes 5\nwmove -8 -2.5\n"
                                         "frames 10\nrelease\nwait 3\n";
    std::string dumps[2];
    for (int i = 0; i < 2; ++i) {
        fs::remove_all(dir_ / "data");
        // No seed is set on purpose of the check: a headless run has to repeat without being given
        // one.
        app::Options o;
        o.headless = true;
        o.scene = "1";
        o.script = (dir_ / "throw.txt").string();
        o.dump = (dir_ / "level.json").string();
        ASSERT_EQ(Run(o, assets), app::kExitOk) << err_.str();
        // Read before the next round, which writes its dump to the same path.
        dumps[i] = Read(dir_ / "level.json");
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_EQ(nlohmann::json::parse(dumps[0])["frame"], 255);
}

TEST_F(ScriptedRun, SeedChoosesTheRandomRolls) {
    auto rolls = [&](std::uint64_t seed) {
        app::Options o;
        o.headless = true;
        o.frames = 60;
        o.seed = seed;
        o.dump = (dir_ / "d.json").string();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return one.
        EXPECT_EQ(Run(o), app::kExitOk) << err_.str();
        auto j = nlohmann::json::parse(Read(dir_ / "d.json"));
        return j["scene"]["objects"][1]["components"][0]["Rolls"];
    };
    auto first = rolls(7);
    // Rules out a pass on nothing: two empty lists would also be equal.
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(first, rolls(7));
    EXPECT_NE(first, rolls(8));
}

TEST_F(ScriptedRun, StartScene) {
    struct Case {
        std::string scene;
        int status;
        std::string marker;  // an object of that scene, or the message
    };
    // The first two rows reach the same scene by number and by name. What is no scene at all, such
    // as "2" or "Score", is bad input, and the message lists the scenes there are. A scene that is
    // accepted but cannot be loaded is a start-up failure with another status.
    for (const Case& c :
         {Case{"1", app::kExitOk, "SecondMarker"}, Case{"Second", app::kExitOk, "SecondMarker"},
          Case{"Side", app::kExitOk, "SideMarker"},
          Case{"2", app::kExitBadInput, "no such scene (the scenes are: 0 Start"},
          Case{"Score", app::kExitBadInput, "--scene Score: no such scene"},
          Case{"Gone", app::kExitCannotStart, "--scene Gone: the scene 'Gone' cannot be loaded"},
          Case{"Broken", app::kExitCannotStart,
               "--scene Broken: the scene 'Broken' cannot be loaded"}}) {
        app::Options o;
        o.headless = true;
        o.frames = 1;
        o.scene = c.scene;
        o.dump = (dir_ / "d.json").string();
        // Takes away the previous row's dump. "1" and "Second" look for the same marker, so a
        // leftover file could pass for a new one.
        fs::remove(dir_ / "d.json");
        ASSERT_EQ(Run(o), c.status) << c.scene << ": " << err_.str();
        if (c.status == app::kExitOk)
            EXPECT_NE(Read(dir_ / "d.json").find(c.marker), std::string::npos) << c.scene;
        else
            EXPECT_NE(err_.str().find(c.marker), std::string::npos) << err_.str();
    }
}

// The load is put off, not done inside the call: Probe is still active on the very next line and
// gives way to SecondMarker once a frame has run.
TEST_F(ScriptedRun, SceneLoadFromAButtonCallTakesEffectAfterTheFrame) {
    EXPECT_EQ(RunScript("call ScriptProbe.GoSecond\nexpect object Probe active\nframes 1\n"
                        "expect object Probe missing\nexpect object SecondMarker active\n"),
              app::kExitOk)
        << err_.str();
}

TEST_F(ScriptedRun, WithoutScenesStartsEmptyWithAWarning) {
    app::Options o;
    o.headless = true;
    o.frames = 60;
    o.dump = (dir_ / "d.json").string();
    ASSERT_EQ(Run(o, std::string(PLONK_TEST_DATA) + "/noscenes"), app::kExitOk) << err_.str();
    auto j = nlohmann::json::parse(Read(dir_ / "d.json"));
    EXPECT_EQ(j["frame"], 60);
    EXPECT_TRUE(j["scene"]["objects"].empty());
    // The log is kept in memory and can still be searched after Run has returned, even with the
    // echo off.
    EXPECT_TRUE(eng::Log::Contains("starting with an empty world"));
}

TEST_F(ScriptedRun, MissingAssetsFolderIsAStartUpFailure) {
    app::Options o;
    o.headless = true;
    o.frames = 1;
    EXPECT_EQ(Run(o, (dir_ / "no-assets").string()), app::kExitCannotStart);
    EXPECT_NE(err_.str().find("assets folder is missing: " + (dir_ / "no-assets").string()),
              std::string::npos)
        << err_.str();
}

TEST_F(ScriptedRun, OutputInAMissingFolderFailsBeforeRunning) {
    app::Options o;
    o.headless = true;
    o.frames = 1;
    // The folder "nowhere" is never made. The run has to find that out at the start, as bad input
    // naming the flag, and not when the picture is due.
    o.screenshot = (dir_ / "nowhere" / "shot.png").string();
    EXPECT_EQ(Run(o), app::kExitBadInput);
    EXPECT_NE(err_.str().find("--screenshot"), std::string::npos) << err_.str();
}

TEST_F(ScriptedRun, ScriptNamingAFolderIsBadInput) {
    app::Options o;
    o.headless = true;
    o.script = dir_.string();
    // Goes to Run directly, since RunScript would put its own script file in place of the folder.
    EXPECT_EQ(Run(o), app::kExitBadInput);
    EXPECT_NE(err_.str().find(dir_.string() + ": is a folder, not a script file"),
              std::string::npos)
        << err_.str();
}

// A script cut short by --frames did not pass: its later lines (checks
// included) never ran. The dump is still written where it stopped.
TEST_F(ScriptedRun, FramesCuttingAScriptShortIsAFailureNamingTheLine) {
    app::Options o;
    o.frames = 10;
    o.dump = (dir_ / "d.json").string();
    EXPECT_EQ(RunScript("frames 4\nwait 5\nexpect log \"never\"\n", o), app::kExitExpectFailed);
    EXPECT_NE(err_.str().find("the script did not finish: stopped at line 2 by --frames"),
              std::string::npos)
        << err_.str();
    EXPECT_EQ(nlohmann::json::parse(Read(dir_ / "d.json"))["frame"], 10);

    err_.str("");
    // Here 4 + 60 frames fit exactly. The expect after them takes no frame, so it still runs and
    // fails. Both failures share one exit status, and only the lack of "did not finish" tells them
    // apart.
    o.frames = 64;  // exactly what the script needs
    EXPECT_EQ(RunScript("frames 4\nwait 1\nexpect pref Nothing == \"x\"\n", o),
              app::kExitExpectFailed)
        << "the last check still runs";
    EXPECT_EQ(err_.str().find("did not finish"), std::string::npos) << err_.str();
    err_.str("");
    EXPECT_EQ(RunScript("frames 4\nwait 1\n", o), app::kExitOk) << err_.str();
}

// The game's own diagnostic lines go to the log file, and to stderr only
// when verbose; warnings reach stderr either way.
TEST_F(ScriptedRun, DiagnosticLinesGoToTheLogFileAndToStderrOnlyWhenVerbose) {
    const std::string script = "call ScriptProbe.Say \"hello there\"\nframes 2\n";
    // The state folders do not exist yet, so the run has to create them to write its log.
    logFile_ = (dir_ / "state" / "plonkaroo" / "plonkaroo.log").string();
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        // A remote.json that is not an object of numbers: a warning after the
        // first frame (and the file is kept aside, so each run gets its own).
        std::ofstream(dir_ / "data" / "remote.json") << "[1]";
        app::Options o;
        o.verbose = verbose;
        // Undoes the fixture's silence for this run: with the echo off there would be nothing on
        // stderr to capture in either round.
        eng::Log::SetEcho(true);
        testing::internal::CaptureStderr();
        int status = RunScript(script, o);
        std::string echoed = testing::internal::GetCapturedStderr();
        eng::Log::SetEcho(false);
        ASSERT_EQ(status, app::kExitOk) << err_.str();
        // Compares "was it found" with the flag, so the quiet round demands that the line is
        // absent and the verbose round that it is there.
        EXPECT_EQ(echoed.find("hello there") != std::string::npos, verbose) << echoed;
        EXPECT_NE(echoed.find("expected an object of numbers"), std::string::npos) << echoed;
        std::string file = Read(logFile_);
        EXPECT_NE(file.find("hello there\n"), std::string::npos) << file;
        EXPECT_NE(file.find("expected an object of numbers"), std::string::npos) << file;
    }
    // The previous run's file is kept beside the new one.
    EXPECT_TRUE(fs::exists(logFile_ + ".1"));
}

// A windowed start with no display stops at once, saying what to do.
TEST_F(ScriptedRun, WindowedStartWithoutADisplayFailsAtOnce) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* n : names)
        if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
    for (const char* n : names) UnsetEnv(n);
    if (eng::sys::HaveDisplay()) {
        // Restored before GTEST_SKIP, which returns from the test. The environment belongs to the
        // whole process.
        for (const auto& [n, v] : saved) SetEnv(n.c_str(), v.c_str());
        GTEST_SKIP() << "this system always has a desktop to open a window on";
    }
    app::Options o;
    o.frames = 1;
    // headless is left off, so this asks for a real window.
    int status = Run(o);
    for (const auto& [n, v] : saved) SetEnv(n.c_str(), v.c_str());
    EXPECT_EQ(status, app::kExitCannotStart);
    EXPECT_NE(err_.str().find("no display"), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("--headless"), std::string::npos) << err_.str();
}

}  // namespace
