// plonk_verify: proves that campaign layouts can be won in every highlight
// order, that score mode's clues can be scored, and that no throw leaves the
// game waiting. See README.md here.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/assets/scenes.h"
#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/context.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/prefs.h"
#include "game/level/game_process.h"
#include "game/workshop/layout.h"
#include "tools/verifier/cli.h"
#include "tools/verifier/clues.h"
#include "tools/verifier/grid.h"
#include "tools/verifier/proof.h"
#include "tools/verifier/report.h"
#include "tools/verifier/trial_folder.h"
#include "tools/verifier/verifier.h"

namespace fs = std::filesystem;
using namespace verifier;

namespace {

// How many layouts the level scene's builder lists.
int ListedLevels() {
    // Loads the level scene just to count its layouts, with no levels handed to the setup. The
    // locals are destroyed in reverse order, so the world goes before the context and the setup it
    // was made under.
    ThreadSetup setup({});
    eng::Context context(TrialContext());
    eng::WorldSpec spec;
    spec.target = eng::WorldSpec::Target::None;
    auto world = eng::MakeWorld(spec);
    if (!world || !eng::InstallScenes(*world) || !world->LoadSceneNow(1)) return 0;
    auto* builder = world->FindObjectOfType<game::GameProcess>();
    // The list is capped at the campaign's length, so entries beyond kCampaignLevels are not
    // verified by default. A scene without a builder counts as 0, like one that fails to load.
    return builder ? std::min<int>(static_cast<int>(builder->LevelList.size()),
                                   game::GameProcess::kCampaignLevels)
                   : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CliResult cli = ParseVerifyArgs(args);
    // An exit code means the run ends here: 0 sends the message to standard output, any other
    // value to standard error. Without a code the parsed command is carried out.
    if (cli.exitCode) {
        (*cli.exitCode == 0 ? std::cout : std::cerr) << cli.message;
        return *cli.exitCode;
    }
    VerifyCommand& c = cli.command;
    auto t0 = std::chrono::steady_clock::now();
    // Every trial's files go in one private folder, held to the end.
    std::string folderWhy;
    std::shared_ptr<TrialFolder> folder = TrialFolder::Acquire(&folderWhy);
    if (!folder) {
        std::cerr << "plonk_verify: cannot make temporary files (" << folderWhy << ")\n";
        return 1;
    }
    GridSpec grid;
    grid.threads = c.options.threads;
    // The second look uses the same time limit as the search, so both agree on how long a ball may
    // take before it counts as resting.
    grid.flightSeconds = c.options.hangSeconds;
    int missed = 0;  // levels, clues and workshop files the second look failed
    auto second = [&](const ProofCheck& pc, const std::string& what, double seconds) {
        for (const auto& f : pc.faults) std::cerr << f << "\n";
        // Adds at most one per item, however many resting places it has: missed counts items,
        // while pc.rests counts balls.
        missed += !pc.faults.empty();
        std::printf("check: %s, %lld throws in %.1f s, %lld at rest\n", what.c_str(), pc.throws,
                    seconds, pc.rests);
    };

    using Clues = VerifyCommand::Clues;
    // Only workshop files named: only they are checked.
    if (!c.workshopFiles.empty() && c.levels.empty() && c.layouts.empty() &&
        c.clues == Clues::Default)
        c.noLevels = true, c.clues = Clues::None;
    // Taken before the lists are cleared or filled in below, so it records what the user named.
    // Clues left at their default run only when no level or layout was named.
    const bool namedLevels = !c.levels.empty() || !c.layouts.empty();
    const bool wantClues = c.clues == Clues::All || c.clues == Clues::List ||
                           (c.clues == Clues::Default && !namedLevels);
    // The whole deck is kept beside the chosen clues because the replay seeds depend on its full
    // size. With 2 clues chosen from a deck of 10, the shuffle must still deal from 10.
    std::vector<ClueSource> deck = wantClues ? SceneClues() : std::vector<ClueSource>{};
    std::vector<ClueSource> clues;
    for (const auto& clue : deck)
        if (c.clues != Clues::List ||
            std::find(c.clueList.begin(), c.clueList.end(), clue.index) != c.clueList.end())
            clues.push_back(clue);
    // Only an error when clues were wanted. Exit code 2 marks a request with nothing to verify,
    // apart from the 1 given when something fails.
    if (wantClues && clues.empty()) {
        std::cerr << "plonk_verify: the score scene deals no such clues\n";
        return 2;
    }

    // Naming only clues checks only clues.
    const bool namedClues = c.clues == Clues::All || c.clues == Clues::List;
    std::vector<LevelSource> sources;
    // Clearing the layouts too matters later: an empty c.layouts also keeps the replays from
    // switching the asset root.
    if (c.noLevels || (namedClues && !namedLevels)) {
        c.levels.clear();
        c.layouts.clear();
    } else if (c.levels.empty() && c.layouts.empty()) {
        // Nothing was named, so all listed levels are taken, numbered from 1. If the scene cannot
        // be loaded n is 0 and the list stays empty.
        int n = ListedLevels();
        for (int i = 1; i <= n; ++i) c.levels.push_back(i);
    }
    // A swapped-in layout replaces the shipped level of the same number, so that number is not
    // verified twice. Levels 1, 2, 3 with a layout for 2 give the sources 1, 3 and then the
    // layout.
    std::set<int> swapped;
    for (const auto& l : c.layouts) swapped.insert(l.level);
    for (int level : c.levels)
        if (!swapped.count(level)) sources.push_back({level, {}});
    for (const auto& l : c.layouts) sources.push_back(l);
    if (sources.empty() && clues.empty() && c.workshopFiles.empty()) {
        std::cerr << "plonk_verify: no levels or clues to verify\n";
        return 2;
    }

    std::vector<LevelReport> reports;
    if (!sources.empty()) reports = Verify(sources, c.options);
    auto t1 = std::chrono::steady_clock::now();
    // Read before the checks and the clue trials begin, so the frame rate printed below sets the
    // search's frames against the search's time.
    unsigned long long frames = TotalFramesSimulated();

    if (!reports.empty()) PrintTable(reports, std::cout);
    int failed = 0;
    for (const auto& r : reports) {
        if (!r.passed()) ++failed;
        for (const auto& f : r.faults) std::cerr << f << "\n";
        // A level can fail without a fault line, when some cases were simply not won. This line
        // gives the reason in that case, so no failed level goes unexplained.
        if (r.passed() == false && r.faults.empty())
            std::cerr << "level " << r.source.level << ": only " << r.casesWon << " of "
                      << r.casesTotal << " cases won\n";
    }
    double searchSeconds = std::chrono::duration<double>(t1 - t0).count();
    long long trials = 0;
    for (const auto& r : reports) trials += r.trials;
    // The lower bound on the seconds keeps the division finite should the clock show no time
    // passed.
    if (!reports.empty())
        std::printf(
            "search: %zu level(s), %lld trials, %llu frames in %.1f s on %d thread(s): "
            "%.0f frames/s\n",
            reports.size(), trials, frames, searchSeconds, c.options.threads,
            static_cast<double>(frames) / std::max(searchSeconds, 1e-9));
    if (c.proofCheck && !reports.empty()) {
        auto g0 = std::chrono::steady_clock::now();
        ProofCheck all;
        int checkedLevels = 0;
        for (const auto& r : reports) {
            // The second look replays the throws of a found solution to reach its states, so it is
            // only run on levels that passed.
            if (!r.passed()) continue;
            ++checkedLevels;
            ProofCheck pc = CheckProof(r, grid);
            all.throws += pc.throws;
            all.rests += pc.rests;
            for (auto& f : pc.faults) all.faults.push_back(std::move(f));
            // Moving the strings out above leaves pc.faults with its size, only with emptied
            // texts, so this test still tells whether the level had faults.
            missed += !pc.faults.empty();
        }
        for (const auto& f : all.faults) std::cerr << f << "\n";
        std::printf("check: %d passed level(s), %lld throws in %.1f s, %lld at rest\n",
                    checkedLevels, all.throws,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - g0).count(),
                    all.rests);
    }

    std::vector<ClueReport> clueReports;
    int failedClues = 0;
    if (!clues.empty()) {
        auto c0 = std::chrono::steady_clock::now();
        // The asset root is left empty, so clues are verified with the shipped assets even when
        // layouts are swapped in for the levels.
        ClueOptions co;
        co.threads = c.options.threads;
        co.hangSeconds = c.options.hangSeconds;
        co.forgiveness = c.options.forgiveness;
        co.hangCheck = c.options.hangCheck;
        clueReports = VerifyClues(clues, co);
        double clueSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
        PrintClueTable(clueReports, std::cout);
        long long clueTrials = 0;
        for (const auto& r : clueReports) {
            clueTrials += r.trials;
            if (!r.passed()) ++failedClues;
            for (const auto& f : r.faults) std::cerr << f << "\n";
        }
        std::printf("clues: %zu clue(s), %lld trials in %.1f s, %d failed\n", clueReports.size(),
                    clueTrials, clueSeconds, failedClues);
        if (c.proofCheck) {
            auto g0 = std::chrono::steady_clock::now();
            ProofCheck all;
            int checkedClues = 0;
            for (const auto& r : clueReports) {
                // CheckClue starts from the report's findings, so a clue that failed is left out;
                // it is already counted in failedClues.
                if (!r.passed()) continue;
                ++checkedClues;
                ProofCheck pc = CheckClue(r, grid);
                all.throws += pc.throws;
                all.rests += pc.rests;
                missed += !pc.faults.empty();
                for (auto& f : pc.faults) all.faults.push_back(std::move(f));
            }
            for (const auto& f : all.faults) std::cerr << f << "\n";
            std::printf(
                "check: %d passed clue(s), %lld throws in %.1f s, %lld at rest\n", checkedClues,
                all.throws,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - g0).count(),
                all.rests);
        }
    }

    // Workshop level files: proven as the workshop proves them, then checked.
    int failedWorkshop = 0;
    for (const auto& file : c.workshopFiles) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first argument keep this from being read as a function
        // declaration. Binary mode hands the parser the file's bytes unchanged.
        std::string text((std::istreambuf_iterator<char>(in)), {}), why;
        // Stream iterators of this kind read the buffer directly and do not set the end-of-file
        // flags, so `in` still tells whether the file opened. That separates a file that cannot be
        // read from one whose text does not parse, where why holds the reason.
        auto layout = in ? game::workshop::ParseLayoutText(text, &why) : std::nullopt;
        if (!layout) {
            std::cerr << file.string() << ": " << (in ? why : "cannot be read") << "\n";
            ++failedWorkshop;
            continue;
        }
        auto w0 = std::chrono::steady_clock::now();
        // Apart from the thread count, the proof takes the workshop's own options and not those of
        // the command line, so a file is judged here as it is in the workshop.
        VerifyOptions vo = WorkshopProofOptions(c.options.threads);
        // One source goes in, so the single report is at the front. It is held by reference
        // because faults are added to it below.
        std::vector<LevelReport> wr = Verify({WorkshopSource(*layout)}, vo);
        LevelReport& r = wr.front();
        // The proof's own spread of throws, as the workshop's Prove plays it.
        if (r.passed()) {
            ProofCheck own = CheckProof(r, ProofGrid(c.options.threads));
            for (std::size_t i = 0; i < own.faults.size(); ++i) {
                // The faults go into the report itself because r.passed() is asked again below and
                // the printed list comes from r.faults. A layout won in every order can still end
                // as not proven if a ball rests.
                r.faults.push_back(own.faults[i]);
                r.details.push_back(own.details[i]);
            }
        }
        double proofSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        std::printf("workshop %s: %s, %d of %d orders won in %.1f s\n", file.string().c_str(),
                    r.passed() ? "proven" : "not proven", r.casesWon, r.casesTotal, proofSeconds);
        if (!r.passed()) {
            ++failedWorkshop;
            for (const auto& f : r.faults) std::cerr << file.string() << ": " << f << "\n";
            continue;
        }
        // From here on only the further check with the command's own grid remains. Its faults
        // count in missed and not in failedWorkshop, since the file was proven.
        if (!c.proofCheck) continue;
        auto g0 = std::chrono::steady_clock::now();
        ProofCheck pc = CheckProof(r, grid);
        // The texts name only a level number, which does not tell several workshop files apart, so
        // the path goes in front.
        for (auto& f : pc.faults) f = file.string() + ": " + f;
        second(pc, "workshop " + file.filename().string(),
               std::chrono::duration<double>(std::chrono::steady_clock::now() - g0).count());
    }

    std::error_code ec;
    // The error code overload does not throw. If the folder cannot be made, the picture writers
    // below report that they cannot write.
    fs::create_directories(c.out, ec);
    if (c.pictures) {
        fs::path chart = c.out / "difficulty.png", sheet = c.out / "layouts.png";
        // A picture that cannot be written is reported but does not change the exit code, which
        // depends on the verification and the replays.
        if (WriteDifficultyChart(reports, chart, clueReports))
            std::cout << "chart: " << chart.string() << "\n";
        else
            std::cerr << "plonk_verify: cannot write " << chart.string() << "\n";
        if (WriteContactSheet(sources, sheet, 320, 180, clues))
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
            // The scripts are already on disk at this point, so None leaves them written and
            // merely runs none of them.
            if (c.replayCheck == ReplayCheck::None) break;
            // insert reports false for a level already seen, so First runs one script per level:
            // for scripts of levels 4, 4, 5 it runs the first of level 4 and the one of level 5.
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
        // A clue's script runs the score scene dealing the clue first.
        std::vector<ClueReplay> clueScripts = WriteClueReplays(
            clueReports, static_cast<int>(deck.size()), c.out / "replays" / "clues");
        for (const auto& s : clueScripts) {
            // First makes no difference here, because a solved clue has one script. Unless the
            // check is None, all of them run.
            if (c.replayCheck == ReplayCheck::None) break;
            std::string why;
            ++checked;
            if (!RunClueReplay(s, c.out / "replay-data", {}, &why)) {
                ++badReplays;
                std::cerr << "clue " << s.index << ": the replay " << s.file.string() << " (seed "
                          << s.seed << ") does not score in the game: " << why;
            }
        }
        // Only the data folder of the replayed games is removed; the scripts stay in the output
        // folder. An error while removing is ignored.
        fs::remove_all(c.out / "replay-data", ec);
        double replaySeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
        std::printf("replays: %zu script(s) in %s, %d run through the game in %.1f s, %d failed\n",
                    scripts.size() + clueScripts.size(), (c.out / "replays").string().c_str(),
                    checked, replaySeconds, badReplays);
    }
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "total: %.1f s; %d of %zu level(s), %d of %zu clue(s) and %d of %zu workshop file(s) "
        "failed; the second look found a resting ball in %d\n",
        total, failed, reports.size(), failedClues, clueReports.size(), failedWorkshop,
        c.workshopFiles.size(), missed);
    // Any single kind of failure gives 1, including a resting ball found only by the second look
    // at a level that passed the search.
    return failed > 0 || failedClues > 0 || badReplays > 0 || failedWorkshop > 0 || missed > 0 ? 1
                                                                                               : 0;
}
