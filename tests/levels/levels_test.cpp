// Every campaign level can be won: each stored solution in data/ (a throw
// script for one random seed, named level<N>_seed<S>.txt) plays level N in
// the shipped game, headless, and must end in a win. The seeds of a level
// together cover every order in which its pots can be highlighted.
#include "app/runtime.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

TEST_P(LevelSolution, WinsTheLevel) {
    const Solution& s = GetParam();
    ASSERT_EQ(FirstLine(s.script), "pref Level \"" + std::to_string(s.level) + "\"")
        << "a solution names its level on its first line";
    const std::string script = Read(s.script);
    ASSERT_NE(script.find("expect GameManager.CurrentGameState == Won"), std::string::npos);

    app::Options o;
    o.headless = true;
    o.scene = "1";
    o.seed = s.seed;
    o.script = s.script.string();
    o.dataDir = (dir_ / "data").string();
    o.dump = (dir_ / "end.json").string();
    std::ostringstream err;
    app::RunEnvironment env;
    env.assetDir = std::string(PLONK_SOURCE_DIR) + "/assets";
    env.err = &err;
    ASSERT_EQ(app::Run(o, env), app::kExitOk) << s.script << "\n" << err.str();

    // The level that was played is the one the file is named after, and no
    // pot is left standing.
    auto j = nlohmann::json::parse(Read(dir_ / "end.json"));
    EXPECT_EQ(j["prefs"]["Level"], std::to_string(s.level));
    int pots = 0;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        if (node["tag"] == "Pig") ++pots;
        for (const auto& c : node["children"]) walk(c);
    };
    for (const auto& root : j["scene"]["objects"]) walk(root);
    EXPECT_EQ(pots, 0);
}

INSTANTIATE_TEST_SUITE_P(Stored, LevelSolution, testing::ValuesIn(StoredSolutions()),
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
