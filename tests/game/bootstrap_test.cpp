// Start-up straight into the level scene: the bootstrap makes each persistent
// manager once, and the stored coins and best score are kept.
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "tests/support/game_run.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace game_run;

// ============================================================================
// Start-up straight into the level scene.
// ============================================================================

struct StartCase {
    // Becomes part of the test's name, so it must be unique and hold nothing but letters, digits
    // and underscores.
    std::string name;
    // Script lines put in front of "frames 2"; each needs its own newline, or it would run into
    // the next command.
    std::string prefs;
    int coins;
    int best;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class Bootstrap : public testing::TestWithParam<StartCase> {};

TEST_P(Bootstrap, MakesEachManagerOnceAndKeepsStoredCoins) {
    const StartCase& c = GetParam();
    GameRun run;
    ASSERT_EQ(run.Play(c.prefs + "frames 2\n"), app::kExitOk) << run.errors();
    const Json& end = run.Dump("end");
    // A count of exactly 1 catches a missing manager as well as a second copy.
    for (const char* type :
         {"StackManager", "SoundManager", "ScoreManager", "LevelProgress", "NativeShare"})
        EXPECT_EQ(CountWith(end, type), 1) << type;
    EXPECT_EQ(end["prefs"]["Vombleton"], c.coins);
    EXPECT_EQ(end["prefs"]["HighScore"], c.best);
    // The running manager's score must agree with the saved balance, not just the preference
    // itself.
    EXPECT_EQ((*Comp(Obj(end, "ScoreManager(Clone)"), "ScoreManager"))["score"], c.coins);
    EXPECT_EQ(end["prefs"]["CurrentLevel"], 1) << "no campaign level stored yet: 1";
}

// A first run has no stored balance and gets 300 coins, while a stored 0 stays 0, so absent and
// zero must be told apart. The -20 case shows that a negative balance is not raised to zero.
INSTANTIATE_TEST_SUITE_P(
    Saves, Bootstrap,
    testing::Values(StartCase{"first_run", "", 300, 0},
                    StartCase{"stored_zero_kept", "pref Vombleton 0\npref HighScore 0\n", 0, 0},
                    StartCase{"stored_negative_kept", "pref Vombleton -20\npref HighScore 7\n", -20,
                              7}),
    [](const testing::TestParamInfo<StartCase>& p) { return p.param.name; });

}  // namespace
