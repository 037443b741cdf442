// The level verifier on the real level scene: a shipped level passes, broken
// layouts fail with messages that name the level and the fault, and the
// replay scripts it writes win their level when the game itself runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/asset_root.h"
#include "tools/verifier/cli.h"
#include "tools/verifier/grid.h"
#include "tools/verifier/model.h"
#include "tools/verifier/report.h"
#include "tools/verifier/verifier.h"

namespace fs = std::filesystem;
using namespace verifier;

namespace {

fs::path Data(const std::string& name) {
    return fs::path(PLONK_TEST_DATA) / name;
}

// Deletes what an earlier run may have left under the same name, so the folder handed out is
// empty. The caller removes it when done.
fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() /
                 ("plonk_verifier_test." +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "." + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// One fault to a line, for the failure messages.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Settings shared by the level tests, which switch off the parts they don't need. The 8 seconds
// show up in the text of the resting fault, so changing them means changing the " after 8 s"
// expected below.
VerifyOptions Quick() {
    VerifyOptions o;
    o.threads = 2;
    o.hangSeconds = 8;
    o.forgivenessBudget = 2;
    return o;
}

}  // namespace

TEST(Verifier, ShippedLevelOnePassesEveryCase) {
    // An empty path beside the level number asks for the shipped level; the broken layouts below
    // give a file there instead.
    auto reports = Verify({{1, {}}}, Quick());
    ASSERT_EQ(reports.size(), 1u);
    const LevelReport& r = reports[0];
    EXPECT_TRUE(r.passed()) << Joined(r.faults);
    EXPECT_EQ(r.casesWon, r.casesTotal);
    EXPECT_GE(r.casesTotal, 1);
    // There must be one solution for each case, since the replay scripts are made from the
    // reports.
    EXPECT_EQ(r.solutions.size(), static_cast<std::size_t>(r.casesTotal));
    EXPECT_GE(r.difficulty, 0);
    EXPECT_LE(r.difficulty, 10);
    EXPECT_FALSE(r.forgiveness.empty());
    EXPECT_GT(r.slowestFlight, 0);
}

// Both texts must occur in the same fault. The numbers between them, such as the place of a throw,
// may change without breaking the test.
struct BrokenCase {
    const char* file;
    int asLevel;
    const char* start;  // a fault of the level begins with this...
    const char* fault;  // ...and says this
};

// The place in "... rests at (x, y) after ..."; false when there is none.
bool RestPlace(const std::string& fault, float& x, float& y) {
    // Without the phrase x and y keep their values. The phrase alone is not enough: sscanf must
    // read both numbers, or the answer is false.
    auto at = fault.find("rests at (");
    return at != std::string::npos &&
           std::sscanf(fault.c_str() + at, "rests at (%f, %f)", &x, &y) == 2;
}

TEST(Verifier, BrokenLayoutsFailNamingTheLevelAndTheFault) {
    const BrokenCase cases[] = {
        {"out_of_reach.json", 2, "level 2: case ",
         ": no throw bursts pot 'PotSky' without touching another"},
        {"resting_ledge.json", 3, "level 3: a throw from (", " after 8 s"},
        {"shelf_off_screen.json", 4, "level 4: 'Shelf' reaches x 10.00",
         ": outside the view before the first throw (x -8.89..8.89, y -5.00..5.00 on a 16:9 "
         "screen)"},
    };
    // All the layouts go through one call, and the reports come back in the order of the cases.
    // The checks after the loop count on it: report 1 is the ledge and report 2 the shelf.
    std::vector<LevelSource> sources;
    for (const auto& c : cases) sources.push_back({c.asLevel, Data(c.file)});
    VerifyOptions o = Quick();
    o.forgiveness = false;
    auto reports = Verify(sources, o);
    ASSERT_EQ(reports.size(), std::size(cases));
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_FALSE(reports[i].passed());
        // A level may have several faults, so it is enough that one of them matches.
        bool found = false;
        for (const auto& f : reports[i].faults)
            found |= f.starts_with(cases[i].start) && f.find(cases[i].fault) != std::string::npos;
        EXPECT_TRUE(found) << Joined(reports[i].faults);
    }
    // The ball rests on the tray (x 4..14, y about -0.75), not somewhere else.
    float x = 0, y = 0;
    // Once a place is found the || skips further parsing, so x and y stay those of the first
    // resting fault.
    bool rests = false;
    for (const auto& f : reports[1].faults) rests = rests || RestPlace(f, x, y);
    ASSERT_TRUE(rests) << Joined(reports[1].faults);
    EXPECT_GT(x, 4.0f);
    EXPECT_LT(x, 14.0f);
    // The tolerance leaves room for where on the tray the ball settles, but not for the ground
    // below.
    EXPECT_NEAR(y, -0.75f, 0.2f);
    // The reachable layout with the ledge is still winnable: only the rest is a fault.
    EXPECT_EQ(reports[1].casesWon, reports[1].casesTotal);
    // The shelf past the screen's edge is the only fault of its layout.
    EXPECT_EQ(reports[2].faults.size(), 1u) << Joined(reports[2].faults);
    EXPECT_EQ(reports[2].casesWon, reports[2].casesTotal);
}

// A ball at rest is a fault wherever the verifier meets it: in the throws
// its search tries, not only in the grid it looks for them with. With that
// grid off, the search for a pot out of reach throws many balls into the
// tray: a fault besides the lost orders, naming the pull.
TEST(Verifier, ARestingBallInAnyTrialFailsTheLevel) {
    VerifyOptions o = Quick();
    o.forgiveness = false;
    o.hangCheck = false;
    auto reports = Verify({{3, Data("tray_under_the_sky.json")}}, o);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].passed());
    bool named = false;
    for (const auto& f : reports[0].faults) {
        float x = 0, y = 0;
        named |= f.starts_with("level 3: a throw from (") && RestPlace(f, x, y) &&
                 f.find(" degrees, pull 1.") != std::string::npos;
    }
    EXPECT_TRUE(named) << Joined(reports[0].faults);
}

struct GridCase {
    const char* what;
    LevelSource source;
    bool rests;
};

// The fine grid played in the level scene: every angle at every pull, each
// flight to its end; the tray holds balls, the first level none.
TEST(VerifierGrid, EveryThrowOfTheGridIsPlayedToItsEnd) {
    const fs::path root = eng::AssetRoot();
    GridSpec g;
    g.threads = 2;
    g.flightSeconds = 8;
    std::vector<ThrowSpec> specs = GridThrows({-6, -1.784f}, g);
    ASSERT_EQ(specs.size(), 90u * 3u);
    EXPECT_NEAR(AimOf({-6, -1.784f}, specs.front().pull).angle, 1, 0.1f);
    EXPECT_NEAR(AimOf({-6, -1.784f}, specs.back().pull).angle, 179, 0.1f);
    EXPECT_NEAR(AimOf({-6, -1.784f}, specs.back().pull).distance, 1.19f, 0.01f);

    const GridCase cases[] = {
        {"the first level", LevelSource(1), false},
        {"a tray with lips", LevelSource(3, Data("resting_ledge.json")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto throws = PlayGrid(c.source, {GridState{}}, g);
        ASSERT_EQ(throws.size(), specs.size());
        int rests = 0, hits = 0, none = 0;
        for (const GridThrow& t : throws) {
            rests += t.result.kind == ThrowResult::Kind::Hang;
            hits += t.result.kind == ThrowResult::Kind::Hit ||
                    t.result.kind == ThrowResult::Kind::Wrong;
            none += t.result.kind == ThrowResult::Kind::NoThrow;
            if (t.result.kind == ThrowResult::Kind::Hang) {
                EXPECT_GT(t.result.restAt.x, 4.0f);
                EXPECT_NEAR(t.result.restAt.y, -0.75f, 0.2f);
            }
        }
        EXPECT_EQ(none, 0);
        EXPECT_GT(hits, 0);
        EXPECT_EQ(rests > 0, c.rests) << rests;
        // The same grid gives the same throws.
        auto again = PlayGrid(c.source, {GridState{}}, g);
        for (std::size_t i = 0; i < throws.size(); i += 37)
            EXPECT_EQ(again[i].result.kind, throws[i].result.kind) << i;
    }
    // The swapped layout's asset tree went with the grid's folder: the
    // calling thread reads the shipped assets again, and plays on them.
    EXPECT_EQ(fs::absolute(eng::AssetRoot()), fs::absolute(root));
    VerifyOptions o = Quick();
    o.threads = 0;
    o.forgiveness = false;
    o.hangCheck = false;
    auto reports = Verify({{1, {}}}, o);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].passed()) << Joined(reports[0].faults);
}

TEST(Verifier, EveryReplayScriptWinsItsLevelInTheGame) {
    VerifyOptions o = Quick();
    o.forgiveness = false;
    o.hangCheck = false;
    auto reports = Verify({{3, {}}}, o);  // two pots: two orders, two seeds
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(reports[0].passed()) << Joined(reports[0].faults);
    fs::path dir = TempDir("replays");
    auto scripts = WriteReplays(reports, dir);
    ASSERT_EQ(scripts.size(), static_cast<std::size_t>(reports[0].casesTotal));
    std::set<unsigned long long> seeds;
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.file.string());
        std::string why;
        EXPECT_TRUE(RunReplay(s, dir / "data", &why)) << why;
        seeds.insert(s.seed);
    }
    EXPECT_EQ(seeds.size(), scripts.size()) << "each order needs a seed of its own";

    // The check is real: the same script with its first pull pointing
    // straight down (the ball goes up and falls back) does not win.
    std::stringstream text;
    text << std::ifstream(scripts[0].file).rdbuf();  // closed at once: Windows removes no open file
    std::string broken = text.str();
    auto move = broken.find("wmove ");
    ASSERT_NE(move, std::string::npos);
    broken.replace(move, broken.find('\n', move) - move, "wmove -6 -3");
    ReplayScript bad = scripts[0];
    bad.file = dir / "broken.txt";
    std::ofstream(bad.file) << broken;
    std::string why;
    EXPECT_FALSE(RunReplay(bad, dir / "data", &why));
    EXPECT_NE(why.find("CurrentGameState"), std::string::npos) << why;
    fs::remove_all(dir);
}

TEST(Verifier, SeededChoicesFollowTheSharedGenerator) {
    // One answer per burst, each within the pots left; a seed replays them.
    for (unsigned long long seed : {1ull, 7ull, 123456ull}) {
        auto a = SeededChoices(seed, 4);
        ASSERT_EQ(a.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(a[static_cast<std::size_t>(i)], 0);
            // The answer is an index into the pots still standing. With four pots the bounds are
            // 4, 3, 2 and 1, so the last answer can only be 0.
            EXPECT_LT(a[static_cast<std::size_t>(i)], 4 - i);
        }
        EXPECT_EQ(a, SeededChoices(seed, 4));
    }
    // Every order of three pots has a seed.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) {
            // Three choices for the first pot, two for the second and one for the last make the
            // six orders. {2, 1, 0} takes the third of three pots, then the second of the two
            // left, then the remaining one.
            unsigned long long s = SeedFor({x, y, 0});
            ASSERT_NE(s, 0u);
            EXPECT_EQ(SeededChoices(s, 3), (std::vector<int>{x, y, 0}));
        }
}

TEST(VerifierModel, PullPointsLieWithinTheReachAndThrowAtFourteenDSquared) {
    // The band centre used for the sums; a pull is measured from here.
    const eng::Vec2 centre{-6, -1.784f};
    // The angles run close to both horizontals, where rounding could lift the point above the
    // centre. The distances stop just inside 1 and 1.2, so that the move to the grid does not
    // carry them over a limit.
    for (float angle : {1.0f, 45.0f, 90.0f, 135.0f, 179.0f})
        for (float d : {1.01f, 1.1f, 1.199f}) {
            eng::Vec2 p = PullPoint(centre, {angle, d});
            float dist = (centre - p).Length();
            EXPECT_GT(dist, 1.0f);
            EXPECT_LE(dist, 1.2f);
            EXPECT_LE(p.y, centre.y) << "a pull above the band centre is refused";
            // Multiplying by 1024, a power of two, loses nothing in a float, so the comparison can
            // be exact.
            EXPECT_EQ(p.x * 1024, std::round(p.x * 1024)) << "on the 1/1024 grid";
            eng::Vec2 v = LaunchVelocity(centre, p);
            // The speed follows the distance after rounding to the grid, not the one asked for. A
            // pull of 1.1 gives 14 * 1.21 = 16.94.
            EXPECT_NEAR(v.Length(), 14 * dist * dist, 1e-3);
            float dir = std::atan2(v.y, v.x) * 180 / 3.14159265f;
            // One grid step of 1/1024 at a distance of 1.01 turns the pull by about 0.06 degrees,
            // well within the tolerance.
            EXPECT_NEAR(dir, angle, 0.2f);
        }
}

// target and touchedOther are indices into pots; touchedOther is -1 when no other pot is touched
// before the flight is decided.
struct FlyCase {
    const char* what;
    std::vector<ModelPot> pots;
    int target;
    bool hits;
    int touchedOther;
};

TEST(VerifierModel, FlightsHitTheTargetOnlyWhenNothingIsInTheWay) {
    // Without gravity and drag the ball stays on the line y = 0, so each answer can be read off
    // the pots' places.
    ModelParams flat;
    flat.gravity = 0;
    flat.drag = 0;
    // In the third case pot 1 spans y -0.1 to 0.7 at x 3, so it lies across the path before the
    // target at x 5. In the last the other pot is at x 8, and the flight is decided before it gets
    // there.
    const FlyCase cases[] = {
        {"straight ahead", {{{5, 0}, 0.4f}}, 0, true, -1},
        {"passes above", {{{5, 2}, 0.4f}}, 0, false, -1},
        {"another pot first", {{{5, 0}, 0.4f}, {{3, 0.3f}, 0.4f}}, 0, false, 1},
        {"another pot behind", {{{5, 0}, 0.4f}, {{8, 0}, 0.4f}}, 0, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelFlight f = Fly({0, 0}, {10, 0}, c.pots, c.target, flat);
        EXPECT_EQ(f.hits, c.hits);
        EXPECT_EQ(f.touchedOther, c.touchedOther);
    }
    // With gravity, the ranked aims all reach a pot a few units away.
    auto ranked = RankAims({-6, -1.784f}, {{{2, -3.5f}, 0.4f}}, 0);
    // The loop below would pass without checking anything if the list were empty.
    ASSERT_FALSE(ranked.empty());
    // Only the first ten are checked, as the aims come best first and later ones may miss.
    for (std::size_t i = 0; i < ranked.size() && i < 10; ++i)
        EXPECT_LT(ranked[i].flight.miss, 0.65f);
}

struct LevelListCase {
    const char* text;
    bool ok;
    std::vector<int> levels;
};

TEST(VerifierCli, LevelListsAndArguments) {
    // A list is refused as a whole for a level out of range, a range that runs backwards, an empty
    // entry or a letter. 79-81 is in order and is still refused.
    const LevelListCase cases[] = {
        {"3", true, {3}}, {"1-3", true, {1, 2, 3}}, {"1,4,7-8", true, {1, 4, 7, 8}},
        {"0", false, {}}, {"79-81", false, {}},     {"3-1", false, {}},
        {"a", false, {}}, {"", false, {}},          {"1,,2", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> out;
        EXPECT_EQ(ParseLevelList(c.text, out), c.ok);
        // What a refused list leaves in the output is not part of the bargain, so it is not
        // compared.
        if (c.ok) {
            EXPECT_EQ(out, c.levels);
        }
    }
    // A layout file alone does not say which level it stands for, so --as-level is required with
    // it.
    auto r = ParseVerifyArgs({"--layout", "x.json"});
    EXPECT_EQ(r.exitCode, 2);
    r = ParseVerifyArgs({"--layout", "x.json", "--as-level", "12", "--threads", "3"});
    ASSERT_FALSE(r.exitCode);
    ASSERT_EQ(r.command.layouts.size(), 1u);
    EXPECT_EQ(r.command.layouts[0].level, 12);
    EXPECT_EQ(r.command.options.threads, 3);
    EXPECT_EQ(ParseVerifyArgs({"--help"}).exitCode, 0);
    EXPECT_EQ(ParseVerifyArgs({"--frobnicate"}).exitCode, 2);

    using Clues = VerifyCommand::Clues;
    EXPECT_EQ(ParseVerifyArgs({}).command.clues, Clues::Default);
    // The clue list takes the same form as the level list, so 2,5-6 becomes 2, 5 and 6. "none" in
    // place of the levels leaves the clues alone to be verified.
    r = ParseVerifyArgs({"--clues", "2,5-6", "--levels", "none"});
    ASSERT_FALSE(r.exitCode);
    EXPECT_EQ(r.command.clues, Clues::List);
    EXPECT_EQ(r.command.clueList, (std::vector<int>{2, 5, 6}));
    EXPECT_TRUE(r.command.noLevels);
    EXPECT_EQ(ParseVerifyArgs({"--clues", "none"}).command.clues, Clues::None);
    // A word that is neither a keyword nor a list is an error, and so is the option without a
    // value.
    EXPECT_EQ(ParseVerifyArgs({"--clues", "some"}).exitCode, 2);
    EXPECT_EQ(ParseVerifyArgs({"--clues"}).exitCode, 2);
}
