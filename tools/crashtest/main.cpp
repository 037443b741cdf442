// Crash consistency of the save files: child processes run the game's own
// code and the parent kills them with SIGKILL at many different moments,
// then checks the data folder before the next child goes on from it.
//
// The save loop: a child saves a win to the level progress file and a
// change to the preference store, over and over; it is killed after a
// number of finished saves plus a random delay, or after a random time from
// its start. Then each file is absent or whole and readable, nothing saved
// before is missing, the one save in progress has reached each file whole or
// not at all, and nothing was set aside as unreadable.
//
// The reward loop: a child plays the menu's rewards headless, as a player
// would (a free spin, a paid spin, a watched video, a staked level won),
// writing a dump after each step; it is killed at a random moment of that.
// Then the coin ledger holds: the coins on disk plus any pending award equal
// the ledger of the last finished step, or that plus what the step under
// way could add (never more); the next start pays the pending award once;
// the date of the free spin is whole.
//
//   plonk_crashtest [--runs N] [--reward-runs M] [--seed S] [--dir FOLDER]
//
// Prints the counts; exit status 1 on the first broken rule.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "app/cli.h"
#include "app/runtime.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"
#include "engine/storage/prefs.h"
#include "game/level/level_progress.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLevels = 80;

// Save number i wins level 1 + i % 80 with more stars on each later round.
int LevelOf(long long i) {
    return 1 + static_cast<int>(i % kLevels);
}
int StarsOf(long long i) {
    return 1 + static_cast<int>((i / kLevels) % 3);
}

// The child: from where the files say it got to, saves until killed and
// reports every finished save on `out`.
[[noreturn]] void Saver(const fs::path& dir, int out) {
    eng::Log::SetEcho(false);
    eng::DataFolder::SetPath(dir);
    eng::Prefs::Open(dir);
    eng::RemoveStaleTemporaries(game::LevelProgress::FilePath());  // as the game's start-up does
    game::LevelProgress progress;
    for (long long i = eng::Prefs::GetInt("Saves", 0);; ++i) {
        progress.SaveProgress(std::to_string(LevelOf(i)), StarsOf(i));
        eng::Prefs::SetInt("Vombleton", static_cast<int>(i % 100000));
        eng::Prefs::SetInt("Saves", static_cast<int>(i + 1));
        long long done = i + 1;
        if (::write(out, &done, sizeof done) != sizeof done) _exit(3);
    }
}

struct Counts {
    int runs = 0, byTime = 0, bySaves = 0, midWrite = 0;
    long long saves = 0;
};

bool Fail(const std::string& why) {
    std::fprintf(stderr, "crash test: %s\n", why.c_str());
    return false;
}

// The rules, after a kill: `done` saves were reported finished (raised to
// the count on disk when that is higher); save number
// `done` may have been under way, each of its writes whole or not made.
bool Check(const fs::path& dir, long long& done, Counts& counts) {
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos)
            return Fail("a save file was set aside as unreadable: " + name);
        if (name.find(".tmp") != std::string::npos) ++counts.midWrite;
    }
    const fs::path prefs = dir / "prefs.json", xml = dir / "LevelProgress.xml";
    // Before the first save has finished, either file may still be missing:
    // the first save writes the progress file, then the preferences twice.
    std::string text;
    if (!fs::exists(prefs)) {
        if (done > 0) return Fail("prefs.json missing after " + std::to_string(done) + " saves");
    } else {
        if (!eng::ReadFile(prefs, text)) return Fail("prefs.json cannot be read");
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object()) return Fail("prefs.json not whole: " + text);
        const long long saves =
            j.contains("Saves") && j["Saves"].is_number_integer() ? j["Saves"].get<long long>() : 0;
        if (j.contains("Saves") && !j["Saves"].is_number_integer())
            return Fail("prefs.json holds a broken count: " + text);
        if (saves < done)
            return Fail("prefs.json lost saves: " + std::to_string(saves) + " < " +
                        std::to_string(done));
        if (saves > done + 1)
            return Fail("prefs.json is ahead of the saves made: " + std::to_string(saves) + " > " +
                        std::to_string(done + 1));
        // The balance is that of the last counted save, or of the one under way.
        if (j.contains("Vombleton")) {
            const long long coins = j["Vombleton"].get<long long>();
            if (coins != (saves + 99999) % 100000 && coins != saves % 100000)
                return Fail("prefs.json holds a balance of no save: " + text);
        }
        // "Saves" is the last write of a save: a count on disk is a finished
        // save, also when the kill came before it was reported, and the next
        // saver goes on from it.
        done = std::max(done, saves);
    }
    if (!fs::exists(xml)) {
        if (done > 0)
            return Fail("LevelProgress.xml missing after " + std::to_string(done) + " saves");
        return true;
    }
    pugi::xml_document doc;
    if (!doc.load_file(xml.c_str()) || !doc.child("Data"))
        return Fail("LevelProgress.xml not whole after " + std::to_string(done) + " saves");
    std::array<int, kLevels + 1> best{};
    for (long long i = 0; i < done; ++i) best[LevelOf(i)] = std::max(best[LevelOf(i)], StarsOf(i));
    for (int level = 1; level <= kLevels; ++level) {
        if (!best[level]) continue;
        const std::string name = "Level-" + std::to_string(level);
        pugi::xml_node el = doc.child("Data").child(name.c_str());
        if (!el || el.text().as_int() < best[level])
            return Fail(name + " lost: expected at least " + std::to_string(best[level]) +
                        " stars, found '" + (el ? el.child_value() : "nothing") + "'");
    }
    return true;
}

// ---- the reward loop

// The steps of a reward run, each ended by a dump; what each may add to the
// ledger (coins plus pending award).
struct Step {
    const char* name;
    std::vector<long long> adds;  // besides 0 (killed before the step's write)
    const char* script;
};

const std::vector<Step>& Steps() {
    static const std::vector<Step> steps = {
        {"start", {}, "frames 1\n"},
        {"stake",
         {-100},
         "click PlayButton\nframes 1\nclick StartScreen/Content/Stake/Next\n"
         "click StartScreen/Content/Play\nframes 1\n"},
        // The ball is let go at the glowing pot of level 1.
        {"staked win",
         {200},
         "wait 0.6\nwpress -6 -1.82\nframes 1\nwmove -6.5 -2.0\nframes 2\n"
         "wmove -6.927 -2.277\nframes 3\nrelease\nwait 2.2\n"},
        {"free spin",
         {50, 100, 300},
         "wait 3\nclick WinOrLosePopup/Content/Image/Home\nframes 2\n"
         "call DailyBonus.InitializeDailyBonus\nframes 2\n"
         "click DailyBonus/Panel/Content/BonusClaim\n"},
        {"free spin paid out", {}, "wait 7\n"},
        {"paid spin", {-150, -100, 100}, "click DailyBonus/Panel/Content/PaidButton\n"},
        {"paid spin paid out", {}, "wait 7\ncall DailyBonus.CloseBonusPanel\nframes 1\n"},
        // Last: a loaded ad would show before the level and the spins.
        {"watched video",
         {100},
         "ads ready\nvideo watch\nwait 2\ncall MenuHandler.TapOnVideoBtn\nframes 1\n"
         "click PanelCoins/Content/Image/PanelLoadAd/ButtonAds\nwait 5.2\n"},
    };
    return steps;
}

fs::path DumpOf(const fs::path& dumps, int run, std::size_t step) {
    return dumps / ("run" + std::to_string(run) + "-" + std::to_string(step) + ".json");
}

// Run `run`'s script: a day later than the last on the clock each time, so
// the free spin is always due; the level is 1 again, so the throw wins it.
std::string RewardScript(const fs::path& dumps, int run) {
    eng::LocalDateTime day = eng::ParseDateTime("2030-01-01T12:00:00")->Plus(2LL * 86400 * run);
    std::string s = "pref CurrentLevel 1\npref LevelHint 1\nclock " + day.ToString() + "\n";
    for (std::size_t k = 0; k < Steps().size(); ++k)
        s += Steps()[k].script + std::string("dump ") + DumpOf(dumps, run, k).string() + "\n";
    return s;
}

[[noreturn]] void Player(const fs::path& data, const fs::path& script) {
    eng::Log::SetEcho(false);
    app::Options o;
    o.headless = true;
    o.dataDir = data.string();
    o.scene = "0";
    o.seed = 27;
    o.script = script.string();
    app::RunEnvironment env;
    std::ostringstream err;
    env.err = &err;
    int status = app::Run(o, env);
    if (status != app::kExitOk) std::fprintf(stderr, "reward run: %s", err.str().c_str());
    _exit(status == app::kExitOk ? 0 : 4);
}

struct Ledger {
    long long coins = 0, pending = 0;
    long long total() const { return coins + pending; }
};

std::optional<nlohmann::json> ReadJson(const fs::path& file) {
    std::string text;
    if (!eng::ReadFile(file, text, nullptr, std::size_t{64} << 20)) return std::nullopt;
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return j;
}

Ledger LedgerOf(const nlohmann::json& prefs) {
    Ledger l;
    if (prefs.contains("Vombleton")) l.coins = prefs["Vombleton"].get<long long>();
    if (prefs.contains("PendingAward")) l.pending = prefs["PendingAward"].get<long long>();
    return l;
}

struct RewardCounts {
    int runs = 0, killed = 0, finished = 0;
    std::vector<int> killedIn;  // by step
};

// One reward run, killed after `killAfter` (or left to finish when it is
// null); checks the ledger against `ledger`, the total on disk before it,
// and moves it on.
bool RewardRun(const fs::path& data, const fs::path& dumps, int run,
               std::optional<std::chrono::microseconds> killAfter, long long& ledger,
               RewardCounts& counts, std::chrono::microseconds* took) {
    const fs::path script = dumps / ("run" + std::to_string(run) + ".txt");
    std::ofstream(script) << RewardScript(dumps, run);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child < 0) return Fail("cannot fork");
    if (child == 0) Player(data, script);
    int status = 0;
    if (killAfter) {
        std::this_thread::sleep_for(*killAfter);
        ::kill(child, SIGKILL);
    }
    ::waitpid(child, &status, 0);
    if (took)
        *took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return Fail("reward run " + std::to_string(run) + " failed (status " +
                    std::to_string(status) + ")");
    ++counts.runs;
    ++(killed ? counts.killed : counts.finished);

    // The steps that finished, by their dumps (each written whole or not at all).
    const auto& steps = Steps();
    std::size_t finished = 0;
    long long last = ledger;
    nlohmann::json lastPrefs = nlohmann::json::object();
    for (std::size_t k = 0; k < steps.size(); ++k) {
        auto dump = ReadJson(DumpOf(dumps, run, k));
        if (!dump) break;
        const nlohmann::json& prefs = (*dump)["prefs"];
        const Ledger l = LedgerOf(prefs);
        if (k == 0) {
            // The start pays what a killed run left pending, once.
            if (l.total() != ledger)
                return Fail("run " + std::to_string(run) + " started with " +
                            std::to_string(l.total()) + " coins, the disk held " +
                            std::to_string(ledger) + " with its pending award");
            if (l.pending != 0) return Fail("the pending award was not paid at the start");
        } else {
            const auto& adds = steps[k].adds;
            const long long added = l.total() - last;
            if (std::find(adds.begin(), adds.end(), added) == adds.end() &&
                !(adds.empty() && added == 0))
                return Fail("run " + std::to_string(run) + ", step '" + steps[k].name +
                            "' changed the coins by " + std::to_string(added));
        }
        last = l.total();
        lastPrefs = prefs;
        finished = k + 1;
    }
    if (!killed && finished != steps.size())
        return Fail("reward run " + std::to_string(run) + " ended after " +
                    std::to_string(finished) + " of its steps");

    auto prefs = ReadJson(data / "prefs.json");
    if (!prefs)
        return Fail("prefs.json missing or not whole after reward run " + std::to_string(run));
    const long long disk = LedgerOf(*prefs).total();
    if (killed) {
        if (counts.killedIn.size() < steps.size()) counts.killedIn.resize(steps.size());
        const std::size_t under = std::min(finished, steps.size() - 1);
        ++counts.killedIn[under];
        const auto& adds =
            finished < steps.size() ? steps[finished].adds : std::vector<long long>{};
        const long long added = disk - last;
        // A recorded free spin has its award with it: the date moved, so the
        // step's write was made.
        bool dateMoved = false;
        for (const char* key : {"year", "month", "day", "hour", "minit", "second"})
            dateMoved |= prefs->value(key, -1) != lastPrefs.value(key, -1);
        if ((added != 0 || (dateMoved && finished > 0)) &&
            std::find(adds.begin(), adds.end(), added) == adds.end())
            return Fail("killed in step '" + std::string(steps[under].name) + "' of run " +
                        std::to_string(run) + ": the disk holds " + std::to_string(disk) +
                        " coins with the pending award, the last step ended with " +
                        std::to_string(last));
    } else if (disk != last) {
        return Fail("reward run " + std::to_string(run) + " ended with " + std::to_string(last) +
                    " coins but left " + std::to_string(disk) + " on disk");
    }
    // The free spin's date is whole: the six values, or none.
    int parts = 0;
    for (const char* key : {"year", "month", "day", "hour", "minit", "second"})
        parts += prefs->contains(key) ? 1 : 0;
    if (parts != 0 && parts != 6) return Fail("a torn date of the free spin: " + prefs->dump());
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            return Fail("a save file was set aside as unreadable: " + e.path().string());
    ledger = disk;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 400;
    int rewardRuns = 100;
    std::uint64_t seed = 1;
    fs::path dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--runs")
            runs = std::atoi(argv[i + 1]);
        else if (a == "--reward-runs")
            rewardRuns = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--dir")
            dir = argv[i + 1];
    }
    bool ownDir = dir.empty();
    if (ownDir) {
        std::string pattern = (fs::temp_directory_path() / "plonk-crash-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return Fail("no temporary folder"), 1;
        dir = pattern;
    }
    fs::create_directories(dir);
    std::mt19937_64 rng(seed);
    Counts counts;
    long long done = 0;  // saves reported finished, over every run

    for (int r = 0; r < runs; ++r) {
        int pipefd[2];
        if (::pipe(pipefd) != 0) return Fail("no pipe"), 1;
        pid_t child = ::fork();
        if (child < 0) return Fail("cannot fork"), 1;
        if (child == 0) {
            ::close(pipefd[0]);
            Saver(dir, pipefd[1]);
        }
        ::close(pipefd[1]);
        // Half the kills wait for a number of finished saves (0 to 4), then
        // a random part of a save; the others come at a random time.
        const bool bySaves = r % 2 == 0;
        const auto delay = std::chrono::microseconds(bySaves ? rng() % 3000 : rng() % 30000);
        const long long target = done + static_cast<long long>(rng() % 5);
        long long reported = 0;
        if (bySaves) {
            while (done < target &&
                   ::read(pipefd[0], &reported, sizeof reported) == sizeof reported)
                done = std::max(done, reported);
        }
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(pipefd[0], &reported, sizeof reported) == sizeof reported)
            done = std::max(done, reported);
        ::close(pipefd[0]);
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            return Fail("the saver ended by itself (status " + std::to_string(status) + ")"), 1;
        ++counts.runs;
        ++(bySaves ? counts.bySaves : counts.byTime);
        if (!Check(dir, done, counts)) return 1;
    }
    counts.saves = done;
    std::printf(
        "crash test: %d runs killed with SIGKILL (%d after a count of saves, %d at a random "
        "time), %lld saves finished, %d kills left a write half-done; every time both files "
        "were whole and nothing saved was lost\n",
        counts.runs, counts.bySaves, counts.byTime, counts.saves, counts.midWrite);

    // The reward loop, in a data folder of its own with a player's balance.
    if (rewardRuns > 0) {
        const fs::path data = dir / "rewards", dumps = dir / "reward-dumps";
        fs::create_directories(data);
        fs::create_directories(dumps);
        std::ofstream(data / "prefs.json") << R"({"Vombleton": 1000, "HighScore": 0})";
        long long ledger = 1000;
        RewardCounts rc;
        // The first run is left to finish: it shows the steps work and how long they take.
        std::chrono::microseconds took{};
        if (!RewardRun(data, dumps, 0, std::nullopt, ledger, rc, &took)) return 1;
        for (int r = 1; r < rewardRuns; ++r) {
            const auto at = std::chrono::microseconds(
                rng() % static_cast<std::uint64_t>(std::max<long long>(took.count(), 1)));
            if (!RewardRun(data, dumps, r, at, ledger, rc, nullptr)) return 1;
        }
        std::string by;
        for (std::size_t k = 0; k < rc.killedIn.size(); ++k)
            if (rc.killedIn[k])
                by += std::string(by.empty() ? "" : ", ") + std::to_string(rc.killedIn[k]) +
                      " in " + Steps()[k].name;
        std::printf(
            "crash test: %d reward runs (%d killed with SIGKILL: %s; %d finished), %lld coins "
            "at the end; after every kill the coins and pending award matched the last step or "
            "what the step under way adds, the next start paid the pending award once, and the "
            "date of the free spin was whole\n",
            rc.runs, rc.killed, by.empty() ? "none" : by.c_str(), rc.finished, ledger);
    }
    if (ownDir) fs::remove_all(dir);
    return 0;
}
