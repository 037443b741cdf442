// Every campaign level can be won: each stored solution in data/ (a throw
// script for one random seed, named level<N>_seed<S>.txt) plays level N in
// the shipped game, headless, and must end in a win. The seeds of a level
// together cover every order in which its pots can be highlighted.
#include "app/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 80;

struct Solution {
    int level = 0;
    std::uint64_t seed = 0;
    fs::path script;
};

std::vector<Solution> StoredSolutions() {
    std::vector<Solution> out;
    for (const auto& e : fs::directory_iterator(PLONK_TEST_DATA)) {
        // level<N>_seed<S>.txt
        std::string file = e.path().filename().string();
        int level = 0;
        unsigned long long seed = 0;
        int used = 0;
        if (std::sscanf(file.c_str(), "level%d_seed%llu.txt%n", &level, &seed, &used) != 2 ||
            used != static_cast<int>(file.size()))
            continue;
        out.push_back({level, seed, e.path()});
    }
    std::sort(out.begin(), out.end(), [](const Solution& a, const Solution& b) {
        return std::tie(a.level, a.seed) < std::tie(b.level, b.seed);
    });
    return out;
}

std::string FirstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void PrintTo(const Solution& s, std::ostream* os) {
    *os << s.script.filename().string();
}

std::string PrintSolution(const testing::TestParamInfo<Solution>& info) {
    return "Level" + std::to_string(info.param.level) + "_Seed" + std::to_string(info.param.seed);
}

class LevelSolution : public testing::TestWithParam<Solution> {
  protected:
    void SetUp() override {
        fs::create_directories(dir_ / "data");
        eng::Log::SetEcho(false);
    }
    void TearDown() override { eng::Log::SetEcho(true); }
    TempFolder scratch_;
    fs::path dir_ = scratch_.path();
};

// Plays `script` on the level scene with the solution's seed; the end dump
// is left in dir/end.json.
void PlayLevel(const fs::path& dir, const Solution& s, const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    app::Options o;
    o.headless = true;
    o.scene = "1";
    o.seed = s.seed;
    o.script = (dir / "script.txt").string();
    o.dataDir = (dir / "data").string();
    o.dump = (dir / "end.json").string();
    std::ostringstream err;
    app::RunEnvironment env;
    env.assetDir = std::string(PLONK_SOURCE_DIR) + "/assets";
    env.err = &err;
    ASSERT_EQ(app::Run(o, env), app::kExitOk) << s.script << "\n" << script << "\n" << err.str();
}

void ExpectWonEverything(const fs::path& dir, const Solution& s) {
    // The level that was played is the one the file is named after, and no
    // pot is left standing.
    auto j = nlohmann::json::parse(Read(dir / "end.json"));
    EXPECT_EQ(j["prefs"]["Level"], std::to_string(s.level));
    int pots = 0;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        if (node["tag"] == "Pig") ++pots;
        for (const auto& c : node["children"]) walk(c);
    };
    for (const auto& root : j["scene"]["objects"]) walk(root);
    EXPECT_EQ(pots, 0);
}

TEST_P(LevelSolution, WinsTheLevel) {
    const Solution& s = GetParam();
    ASSERT_EQ(FirstLine(s.script), "pref Level \"" + std::to_string(s.level) + "\"")
        << "a solution names its level on its first line";
    const std::string script = Read(s.script);
    ASSERT_NE(script.find("expect GameManager.CurrentGameState == Won"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(PlayLevel(dir_, s, script));
    ExpectWonEverything(dir_, s);
    // Kept for comparing builds: every system's game must end each solution
    // with the same dump (scripts/windows-test.sh compares Windows' to Linux').
    if (const char* keep = std::getenv("PLONK_KEEP_END_DUMPS"); keep && *keep) {
        std::error_code ec;
        fs::create_directories(keep, ec);
        fs::copy_file(dir_ / "end.json", fs::path(keep) / (s.script.stem().string() + ".json"),
                      fs::copy_options::overwrite_existing, ec);
        EXPECT_FALSE(ec) << ec.message();
    }
}

// One throw of a solution: the pointer presses on the ball, moves to `pull`
// a frame later and lets go `hold` frames after the press.
struct Throw {
    float x = 0, y = 0;
    int hold = 0;
};

// The script with every throw written by `write`; the other lines stay.
std::string Rewrite(const std::string& script, const std::function<std::string(Throw)>& write) {
    std::istringstream in(script);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Throw t;
        int moved = 0;
        if (lines[i].starts_with("wpress ") && i + 4 < lines.size() && lines[i + 1] == "frames 1" &&
            std::sscanf(lines[i + 2].c_str(), "wmove %f %f", &t.x, &t.y) == 2 &&
            std::sscanf(lines[i + 3].c_str(), "frames %d", &moved) == 1 &&
            lines[i + 4] == "release") {
            t.hold = moved + 1;
            out += write(t);
            i += 4;
            continue;
        }
        out += lines[i] + "\n";
    }
    return out;
}

// The slingshot's band centre in the level scene: a stick at full travel
// pulls the ball this far (the reach) from it.
constexpr float kCentreX = -6.0f, kCentreY = -1.784f, kReach = 1.2f;

// The same throws with the left stick: leaned to the pull point for as long
// as the pointer held the ball, then A. A stick places the pull exactly, so
// every stored solution must win as it does with the pointer.
TEST_P(LevelSolution, WinsTheLevelWithTheStick) {
    const Solution& s = GetParam();
    std::string script = Rewrite(Read(s.script), [](Throw t) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "pad axis leftx %.9f\npad axis lefty %.9f\nframes %d\npad button a down\n"
                      "pad axis leftx 0\npad axis lefty 0\npad button a up\n",
                      (t.x - kCentreX) / kReach, -(t.y - kCentreY) / kReach, t.hold);
        return std::string(buf);
    });
    ASSERT_EQ(script.find("wpress"), std::string::npos) << "every throw was rewritten";
    ASSERT_NO_FATAL_FAILURE(PlayLevel(dir_, s, script));
    ExpectWonEverything(dir_, s);
}

INSTANTIATE_TEST_SUITE_P(Stored, LevelSolution, testing::ValuesIn(StoredSolutions()),
                         PrintSolution);

// The keyboard reaches the pull point of every level's first stored throw
// within half a fine step: the arrows move it a coarse step a frame, with
// Shift a tenth of one. (A key pull takes up to a second where a drag takes
// a few frames, so whole solutions with moving or fading pots are not
// replayed by keys; the first level is won by keys alone from the menu in
// the pad and keyboard tests.)
class FirstThrowByKeys : public LevelSolution {};

// Keys that move the pull from `from` to `to` along one axis; `first`: the
// pull starts with them, and its first frame only picks the ball up.
std::string KeyPull(float from, float to, const char* plus, const char* minus, bool first) {
    constexpr float kStep = kReach / 48, kFine = kStep / 10;
    float d = to - from;
    const char* key = d > 0 ? plus : minus;
    int coarse = static_cast<int>(std::fabs(d) / kStep);
    int fine =
        static_cast<int>(std::lround((std::fabs(d) - static_cast<float>(coarse) * kStep) / kFine));
    std::string out;
    if (first) ++coarse;
    if (coarse > 0)
        out += std::string("key ") + key + " down\nframes " + std::to_string(coarse) + "\nkey " +
               key + " up\n";
    if (fine > 0)
        out += std::string("key Shift down\nkey ") + key + " down\nframes " + std::to_string(fine) +
               "\nkey " + key + " up\nkey Shift up\n";
    return out;
}

TEST_P(FirstThrowByKeys, ReachesTheStoredPull) {
    const Solution& s = GetParam();
    std::optional<Throw> first;
    Rewrite(Read(s.script), [&](Throw t) {
        if (!first) first = t;
        return std::string();
    });
    ASSERT_TRUE(first) << s.script;
    // The ball rests a little below the band centre; the keys move it from
    // where it is.
    constexpr float kRestY = -1.82f;
    std::string script = "pref Level \"" + std::to_string(s.level) + "\"\nwait 1\n" +
                         KeyPull(kCentreX, first->x, "Right", "Left", true) +
                         KeyPull(kRestY, first->y, "Up", "Down", false) +
                         "frames 1\ndump @pulled\n";
    // A dump path needs the folder; write it in full.
    std::size_t at = script.find("@pulled");
    script.replace(at, 7, (dir_ / "pulled.json").string());
    ASSERT_NO_FATAL_FAILURE(PlayLevel(dir_, s, script));
    auto j = nlohmann::json::parse(Read(dir_ / "pulled.json"));
    const nlohmann::json* ball = nullptr;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        if (node["name"] == "redBird0") ball = &node;
        for (const auto& c : node["children"]) walk(c);
    };
    for (const auto& root : j["scene"]["objects"]) walk(root);
    ASSERT_NE(ball, nullptr);
    const float tolerance = kReach / 48 / 10 / 2 + 1e-4f;
    EXPECT_NEAR((*ball)["position"][0].get<float>(), first->x, tolerance);
    EXPECT_NEAR((*ball)["position"][1].get<float>(), first->y, tolerance);
    EXPECT_EQ(j["controls"]["device"], "keyboard");
}

std::vector<Solution> FirstSolutionOfEachLevel() {
    std::vector<Solution> out;
    for (const auto& s : StoredSolutions())
        if (out.empty() || out.back().level != s.level) out.push_back(s);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Stored, FirstThrowByKeys, testing::ValuesIn(FirstSolutionOfEachLevel()),
                         PrintSolution);

// Each level's drag hint shows, from the ball, the pull of the first throw
// of one of the level's stored solutions: a pull known to burst a pot.
class DragHintOf : public LevelSolution {};

TEST_P(DragHintOf, ShowsAStoredFirstPull) {
    const Solution& s = GetParam();
    std::vector<Throw> firsts;
    for (const auto& other : StoredSolutions()) {
        if (other.level != s.level) continue;
        std::optional<Throw> first;
        Rewrite(Read(other.script), [&](Throw t) {
            if (!first) first = t;
            return std::string();
        });
        ASSERT_TRUE(first) << other.script;
        firsts.push_back(*first);
    }
    std::string script = "pref Level \"" + std::to_string(s.level) + "\"\nframes 3\n";
    ASSERT_NO_FATAL_FAILURE(PlayLevel(dir_, s, script));
    auto j = nlohmann::json::parse(Read(dir_ / "end.json"));
    const nlohmann::json* hint = nullptr;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        for (const auto& c : node["components"])
            if (c["type"] == "DragHint") hint = &c;
        for (const auto& c : node["children"]) walk(c);
    };
    for (const auto& root : j["scene"]["objects"]) walk(root);
    ASSERT_NE(hint, nullptr) << "the level shows its drag hint";
    ASSERT_EQ((*hint)["onBall"], true) << "from the ball itself";
    // The ball waits where the solutions press it.
    const float ballX = (*hint)["ball"][0], ballY = (*hint)["ball"][1];
    EXPECT_NEAR(ballX, -6.0f, 1e-4f);
    EXPECT_NEAR(ballY, -1.82f, 1e-4f);
    const float px = (*hint)["worldPull"][0], py = (*hint)["worldPull"][1];
    bool shown = false;
    for (const Throw& t : firsts)
        shown =
            shown || (std::fabs(ballX + px - t.x) < 1e-3f && std::fabs(ballY + py - t.y) < 1e-3f);
    EXPECT_TRUE(shown) << "level " << s.level << ": the hint pulls to (" << ballX + px << ", "
                       << ballY + py << "), which no stored solution throws first";
}

INSTANTIATE_TEST_SUITE_P(Stored, DragHintOf, testing::ValuesIn(FirstSolutionOfEachLevel()),
                         PrintSolution);

// Each level has at least one stored solution, and a level with several pots
// has as many solutions as there are orders of its pots (the solutions were
// chosen so that each covers a different order).
TEST(LevelSolutions, EveryLevelHasSolutionsForEveryOrder) {
    std::map<int, int> perLevel;
    for (const auto& s : StoredSolutions()) ++perLevel[s.level];
    for (int level = 1; level <= kLevels; ++level) {
        std::ifstream in(std::string(PLONK_SOURCE_DIR) + "/assets/templates/Levels/Level" +
                         std::to_string(level) + ".json");
        ASSERT_TRUE(in) << "no layout for level " << level;
        auto layout = nlohmann::json::parse(in);
        int pots = 0, balls = layout["components"][0]["NoOfChance"];
        for (const auto& child : layout["children"])
            if (child["name"] == "PigPanel") pots = static_cast<int>(child["children"].size());
        EXPECT_GE(balls, pots) << "level " << level << ": more pots than balls";
        int orders = 1;
        for (int k = 2; k <= pots; ++k) orders *= k;
        EXPECT_EQ(perLevel[level], orders) << "level " << level;
    }
}

}  // namespace
