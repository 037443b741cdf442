// The coin balance on real runs: its limits, and a balance stored as a text.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "tests/support/game_run.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace game_run;

// The coin balance stops at the limits of its type instead of wrapping.
TEST(CoinBalance, SaturatesAtTheLimitsOfItsType) {
    GameRun run;
    run.scene = "0";
    ASSERT_EQ(run.Play("pref Vombleton 2147483600\nframes 1\n"
                       "call ScoreManager.IncreaseCurrentScore 100\n"
                       "expect pref Vombleton == 2147483647\n"
                       "call ScoreManager.DecreaseCurrentScore 2147483647\n"
                       "call ScoreManager.DecreaseCurrentScore 2147483647\n"
                       "call ScoreManager.DecreaseCurrentScore 1000\n"
                       "expect pref Vombleton == -2147483648\n"
                       "call ScoreManager.IncreaseCurrentScore -5\n"
                       "expect pref Vombleton == -2147483648\n"),
              app::kExitOk)
        << run.errors();
}

// A balance stored as a text: a warning naming the file and key, and the
// file copied aside before the first coin change rewrites it.
TEST(CoinBalance, StoredAsATextIsReportedAndKeptBeforeItChanges) {
    GameRun run;
    run.scene = "0";
    fs::create_directories(run.data());
    const std::string original = "{\"Vombleton\": \"lots\", \"HighScore\": 4}";
    std::ofstream(run.data() / "prefs.json") << original;
    ASSERT_EQ(run.Play("frames 1\ncall ScoreManager.IncreaseCurrentScore 100\nframes 1\n"),
              app::kExitOk)
        << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_TRUE(Logged(end,
                       "prefs.json: key 'Vombleton' holds the text 'lots', expected a "
                       "whole number"));
    EXPECT_EQ(ReadAll(run.data() / "prefs.json.corrupt-1"), original);
    EXPECT_EQ(end["prefs"]["Vombleton"], 100);
    EXPECT_EQ(end["prefs"]["HighScore"], 4);
}

}  // namespace
