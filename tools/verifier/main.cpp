// plonk_verify: proves that campaign layouts can be won in every highlight
// order and that no throw leaves the game waiting. See README.md here.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/assets/asset_root.h"
#include "engine/assets/scenes.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/level/game_process.h"
#include "tools/verifier/cli.h"
#include "tools/verifier/report.h"
#include "tools/verifier/verifier.h"

namespace fs = std::filesystem;
using namespace verifier;

namespace {

// How many layouts the level scene's builder lists.
int ListedLevels() {
    ThreadSetup setup({});
    eng::World world;
    if (!eng::InstallScenes(world) || !world.LoadSceneNow(1)) return 0;
    auto* builder = world.FindObjectOfType<game::GameProcess>();
    return builder ? std::min<int>(static_cast<int>(builder->LevelList.size()),
                                   game::GameProcess::kCampaignLevels)
                   : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CliResult cli = ParseVerifyArgs(args);
    if (cli.exitCode) {
        (*cli.exitCode == 0 ? std::cout : std::cerr) << cli.message;
        return *cli.exitCode;
    }
    VerifyCommand& c = cli.command;
    auto t0 = std::chrono::steady_clock::now();

    std::vector<LevelSource> sources;
    if (c.levels.empty() && c.layouts.empty()) {
        int n = ListedLevels();
        for (int i = 1; i <= n; ++i) c.levels.push_back(i);
    }
    std::set<int> swapped;
    for (const auto& l : c.layouts) swapped.insert(l.level);
    for (int level : c.levels)
        if (!swapped.count(level)) sources.push_back({level, {}});
    for (const auto& l : c.layouts) sources.push_back(l);
    if (sources.empty()) {
        std::cerr << "plonk_verify: no levels to verify\n";
        return 2;
    }

    std::vector<LevelReport> reports = Verify(sources, c.options);
    auto t1 = std::chrono::steady_clock::now();
    unsigned long long frames = TotalFramesSimulated();

    PrintTable(reports, std::cout);
    int failed = 0;
    for (const auto& r : reports) {
        if (!r.passed()) ++failed;
        for (const auto& f : r.faults) std::cerr << f << "\n";
        if (r.passed() == false && r.faults.empty())
            std::cerr << "level " << r.source.level << ": only " << r.casesWon << " of "
                      << r.casesTotal << " cases won\n";
    }
    double searchSeconds = std::chrono::duration<double>(t1 - t0).count();
    long long trials = 0;
    for (const auto& r : reports) trials += r.trials;
    std::printf(
        "search: %zu level(s), %lld trials, %llu frames in %.1f s on %d thread(s): "
        "%.0f frames/s\n",
        reports.size(), trials, frames, searchSeconds, c.options.threads,
        static_cast<double>(frames) / std::max(searchSeconds, 1e-9));

    std::error_code ec;
    fs::create_directories(c.out, ec);
    if (c.pictures) {
        fs::path chart = c.out / "difficulty.png", sheet = c.out / "layouts.png";
        if (WriteDifficultyChart(reports, chart))
            std::cout << "chart: " << chart.string() << "\n";
        else
            std::cerr << "plonk_verify: cannot write " << chart.string() << "\n";
        if (WriteContactSheet(sources, sheet))
            std::cout << "contact sheet: " << sheet.string() << "\n";
        else
            std::cerr << "plonk_verify: cannot write " << sheet.string() << "\n";
    }

    int badReplays = 0;
    if (c.replays) {
        std::vector<ReplayScript> scripts = WriteReplays(reports, c.out / "replays");
        // The game runs the swapped-in layouts from the swapped asset root.
        if (!c.layouts.empty()) eng::SetAssetRoot(SwapAssetRoot(sources));
        auto r0 = std::chrono::steady_clock::now();
        int checked = 0;
        std::set<int> checkedLevels;
        for (const auto& s : scripts) {
            if (c.replayCheck == ReplayCheck::None) break;
            if (c.replayCheck == ReplayCheck::First && !checkedLevels.insert(s.level).second)
                continue;
            std::string why;
            ++checked;
            if (!RunReplay(s, c.out / "replay-data", &why)) {
                ++badReplays;
                std::cerr << "level " << s.level << ": the replay " << s.file.string() << " (seed "
                          << s.seed << ") does not win in the game: " << why;
            }
        }
        fs::remove_all(c.out / "replay-data", ec);
        double replaySeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
        std::printf("replays: %zu script(s) in %s, %d run through the game in %.1f s, %d failed\n",
                    scripts.size(), (c.out / "replays").string().c_str(), checked, replaySeconds,
                    badReplays);
    }
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("total: %.1f s; %d of %zu level(s) failed\n", total, failed, reports.size());
    return failed > 0 || badReplays > 0 ? 1 : 0;
}
