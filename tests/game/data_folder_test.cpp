// Whole headless runs of the game over a data folder (and an asset folder)
// left by someone who can write files there: files nested absurdly deep,
// files that are FIFOs, devices or far too large, a log file that is a
// link, and texts made to forge lines of the log. The game starts every
// time, reads nothing it should not, writes nothing outside its folders and
// says what it refused, naming the file.
#include <atomic>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/links.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace game_run;

// Opens the more-apps panel (drawing it, so that its icons are read) and
// the level list, so that every file the menu reads is read.
std::string ReadEverything(const GameRun& run) {
    return "frames 2\nclick MoreAppsButton\nframes 2\nscreenshot " +
           (run.folder() / "apps.png").string() + "\ndump @apps" +
           "\nclick \"More Apps/CloseBtn\"\nframes 1\nclick LevelsButton\nframes 2\n";
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string DeepObjects(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"a\":";
    s += "1";
    s += std::string(static_cast<std::size_t>(depth), '}');
    return s;
}

TEST(DataFolder, SettingsNestedSeventyThousandDeepAreKeptAsideAndTheGameStarts) {
    GameRun run("0");
    Write(run.data() / "settings.json", DeepObjects(70000));
    ASSERT_EQ(run.Play(ReadEverything(run)), app::kExitOk) << run.errors();
    const fs::path file = run.data() / "settings.json";
    EXPECT_TRUE(Logged(run.Dump("end"), file.string() + ": nested deeper than 64 levels; kept as " +
                                            file.string() + ".corrupt-1"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file.string() + ".corrupt-1"), 70000u * 6 + 1);
    // The shipped settings are in use: the shipped promoted app is listed.
    EXPECT_EQ(Component(run.Dump("apps"), "AppManager")["AppListCount"], 1);

    // The next start meets nothing of it.
    ASSERT_EQ(run.Play("frames 2\ndump @again\n"), app::kExitOk) << run.errors();
    EXPECT_FALSE(Logged(run.Dump("again"), "SETTINGS"));
}

// What was planted where, and how the game must take it.
enum class Kind { Fifo, DevZero, Folder, Huge };

struct PlantedCase {
    const char* name;
    const char* file;  // under the data folder, or "sprites/..." under the assets
    Kind kind;
    const char* message;  // the warning, after the file's path
};

// Assets that share everything with the shipped ones but the sprites folder,
// whose files are links to the shipped sprites, so that one can be replaced.
class OwnSprites {
  public:
    OwnSprites() {
        const fs::path shipped = kAssets;
        for (const auto& e : fs::directory_iterator(shipped))
            if (e.path().filename() != "sprites")
                LinkOrCopy(e.path(), dir_.path() / e.path().filename());
        fs::create_directories(dir_.path() / "sprites");
        for (const auto& e : fs::directory_iterator(shipped / "sprites"))
            LinkOrCopy(e.path(), dir_.path() / "sprites" / e.path().filename());
    }
    fs::path path() const { return dir_.path(); }

  private:
    TempFolder dir_;
};

void PrintTo(const PlantedCase& c, std::ostream* os) {
    *os << c.name;
}

class PlantedFile : public testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedFile, IsNotReadAndTheGameStartsSayingSo) {
    const PlantedCase& c = GetParam();
    OwnSprites assets;
    GameRun run("0");
    run.assets = assets.path().string();
    const std::string name = c.file;
    const bool sprite = name.rfind("sprites/", 0) == 0;
    const fs::path file = ((sprite ? assets.path() : run.data()) / name).make_preferred();
    fs::create_directories(run.data());
    fs::remove(file);
    constexpr std::uintmax_t kHuge = 100u << 20;
    switch (c.kind) {
        case Kind::Fifo:
        case Kind::DevZero:
            if (!kHaveFifosAndDevices) GTEST_SKIP() << "this system has no FIFOs or device files";
            ASSERT_TRUE(c.kind == Kind::Fifo ? MakeFifo(file) : MakeDeviceLink(file));
            break;
        case Kind::Folder:
            fs::create_directories(file);
            break;
        case Kind::Huge:
            // Spaces: as far as it goes, a valid start of a JSON or XML file.
            { std::ofstream(file) << std::string(1024, ' '); }
            fs::resize_file(file, kHuge);
            break;
    }
    if (sprite) {
        // The promoted app shows this icon.
        Write(run.data() / "settings.json", R"({"moreApps": [{"name": "Other", "icon": ")" +
                                                fs::path(name).stem().string() +
                                                R"(", "url": "https://example.com/other"}]})");
    }
    int opened = 0;
    {
        std::optional<FifoWatch> watch;
        if (c.kind == Kind::Fifo) watch.emplace(file);
        ASSERT_EQ(run.Play(ReadEverything(run)), app::kExitOk) << run.errors();
        if (watch) opened = watch->opened();
    }
    EXPECT_EQ(opened, 0) << "the game opened the FIFO for reading";
    const Json& end = run.Dump("end");
    EXPECT_TRUE(Logged(end, file.string() + ": " + c.message)) << c.message;
    if (c.kind == Kind::Huge) {
        // Nothing lost: the file is where it was, or kept aside whole.
        fs::path kept = fs::exists(file) ? file : fs::path(file.string() + ".corrupt-1");
        EXPECT_EQ(fs::file_size(kept), kHuge);
    }
}

constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kTooLarge = "larger than 1048576 bytes";

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlantedFile,
    testing::Values(PlantedCase{"SettingsFifo", "settings.json", Kind::Fifo, kNotRegular},
                    PlantedCase{"SettingsDevZero", "settings.json", Kind::DevZero, kNotRegular},
                    PlantedCase{"SettingsHuge", "settings.json", Kind::Huge, kTooLarge},
                    PlantedCase{"SettingsFolder", "settings.json", Kind::Folder, kNotRegular},
                    PlantedCase{"RemoteFifo", "remote.json", Kind::Fifo, kNotRegular},
                    PlantedCase{"RemoteDevZero", "remote.json", Kind::DevZero, kNotRegular},
                    PlantedCase{"RemoteHuge", "remote.json", Kind::Huge, kTooLarge},
                    PlantedCase{"PrefsFifo", "prefs.json", Kind::Fifo, kNotRegular},
                    PlantedCase{"PrefsDevZero", "prefs.json", Kind::DevZero, kNotRegular},
                    PlantedCase{"PrefsHuge", "prefs.json", Kind::Huge, kTooLarge},
                    PlantedCase{"PrefsFolder", "prefs.json", Kind::Folder, kNotRegular},
                    PlantedCase{"ProgressFifo", "LevelProgress.xml", Kind::Fifo, kNotRegular},
                    PlantedCase{"ProgressDevZero", "LevelProgress.xml", Kind::DevZero, kNotRegular},
                    PlantedCase{"ProgressHuge", "LevelProgress.xml", Kind::Huge, kTooLarge},
                    PlantedCase{"ProgressFolder", "LevelProgress.xml", Kind::Folder, kNotRegular},
                    PlantedCase{"IconFifo", "sprites/planted_icon.svg", Kind::Fifo, kNotRegular},
                    PlantedCase{"IconDevZero", "sprites/planted_icon.svg", Kind::DevZero,
                                kNotRegular},
                    PlantedCase{"IconHuge", "sprites/planted_icon.svg", Kind::Huge,
                                "larger than 4194304 bytes"}),
    [](const testing::TestParamInfo<PlantedCase>& p) { return std::string(p.param.name); });

// The log file: a link planted as the log, or as the last run's kept log, is
// never written through; texts from files that hold newlines and escape
// sequences are logged escaped, so none of them becomes a line of its own.
TEST(DataFolder, TheLogFollowsNoLinkAndNoFileTextForgesALine) {
    TempFolder outside;
    const fs::path target = outside.path() / "planted.log";
    const fs::path kept = outside.path() / "kept.log";
    Write(kept, "not to be touched\n");
    const std::string forged = "\nFORGED: line\x1b[2J";
    GameRun run("0");
    run.logFile = run.folder() / "state" / "plonkaroo.log";
    fs::create_directories(run.logFile.parent_path());
    if (!MakeSymlink(target, run.logFile)) GTEST_SKIP() << kNoSymlinks;  // dangling
    ASSERT_TRUE(MakeSymlink(kept, run.logFile.string() + ".1"));
    Write(run.data() / "remote.json", Json{{"Version" + forged, "x"}}.dump());
    Write(run.data() / "prefs.json", Json{{"Coins" + forged, 1.5}}.dump());
    ASSERT_EQ(run.Play("frames 3\n"), app::kExitOk) << run.errors();

    EXPECT_FALSE(fs::exists(target)) << "the log was written through the link";
    EXPECT_EQ(ReadAll(kept), "not to be touched\n");
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(run.logFile)));
    const std::string log = ReadAll(run.logFile);
    EXPECT_EQ(log.find("\nFORGED"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    // Each text is in the log, escaped, with the file it came from.
    for (const char* file : {"remote.json", "prefs.json"})
        EXPECT_NE(log.find((run.data() / file).string() + ": key '"), std::string::npos) << file;
    EXPECT_NE(log.find("\\nFORGED: line\\x1b[2J"), std::string::npos) << log;
}

}  // namespace
