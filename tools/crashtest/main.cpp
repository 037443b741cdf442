// Crash consistency of the save files: a child process saves a win to the
// level progress file and a change to the preference store, over and over,
// with the game's own code; the parent kills it with SIGKILL at many
// different moments (after a number of finished saves plus a random delay,
// or after a random time from its start), then checks the data folder:
// both files are absent or whole and readable, nothing saved before is
// missing, and nothing was ever set aside as unreadable. The next child goes
// on from the files the killed one left.
//
//   plonk_crashtest [--runs N] [--seed S] [--dir FOLDER]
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
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "engine/core/log.h"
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

// The rules, after a kill: `done` saves were reported finished.
bool Check(const fs::path& dir, long long done, Counts& counts) {
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos)
            return Fail("a save file was set aside as unreadable: " + name);
        if (name.find(".tmp") != std::string::npos) ++counts.midWrite;
    }
    const fs::path prefs = dir / "prefs.json", xml = dir / "LevelProgress.xml";
    if (done == 0 && !fs::exists(prefs) && !fs::exists(xml)) return true;

    std::string text;
    if (!eng::ReadFile(prefs, text))
        return Fail("prefs.json missing after " + std::to_string(done) + " saves");
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("Saves") || !j["Saves"].is_number_integer())
        return Fail("prefs.json not whole: " + text);
    if (j["Saves"].get<long long>() < done)
        return Fail("prefs.json lost saves: " + std::to_string(j["Saves"].get<long long>()) +
                    " < " + std::to_string(done));

    pugi::xml_document doc;
    if (!doc.load_file(xml.c_str()) || !doc.child("Data"))
        return Fail("LevelProgress.xml missing or not whole after " + std::to_string(done) +
                    " saves");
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

}  // namespace

int main(int argc, char** argv) {
    int runs = 400;
    std::uint64_t seed = 1;
    fs::path dir;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--runs")
            runs = std::atoi(argv[i + 1]);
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
    if (ownDir) fs::remove_all(dir);
    return 0;
}
