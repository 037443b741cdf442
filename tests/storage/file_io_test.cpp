#include "engine/storage/file_io.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/data_folder.h"
#include "tests/support/env.h"
#include "tests/support/links.h"
#include "tests/support/temp_folder.h"
#include "tests/support/write_limit.h"

namespace {

// Ignores ReadFile's result: a missing file reads as "", because ReadFile empties its output on
// failure.
std::string Slurp(const std::filesystem::path& p) {
    std::string s;
    eng::ReadFile(p, s);
    return s;
}

TEST(WriteFileAtomic, ReplacesContentAndLeavesNoTemporary) {
    TempFolder dir;
    auto p = dir / "LevelProgress.xml";
    ASSERT_TRUE(eng::WriteFileAtomic(p, "a long first version"));
    // The second text is shorter on purpose: writing over the old bytes in place would leave the
    // tail of the first version behind.
    ASSERT_TRUE(eng::WriteFileAtomic(p, "short"));
    EXPECT_EQ(Slurp(p), "short");
    EXPECT_FALSE(std::filesystem::exists(dir / "LevelProgress.xml.tmp"));
}

TEST(WriteFileAtomic, BinaryBytesRoundTrip) {
    TempFolder dir;
    // The length must be given, since the text holds zero bytes: built from the literal alone, the
    // string would stop after 8 of its 11 bytes.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    ASSERT_TRUE(eng::WriteFileAtomic(dir / "shot.png", bytes));
    EXPECT_EQ(Slurp(dir / "shot.png"), bytes);
}

TEST(WriteFileAtomic, FailureNamesThePathAndKeepsTheOldFile) {
    TempFolder dir;
    std::string err;
    EXPECT_FALSE(eng::WriteFileAtomic(dir / "missing" / "x.json", "{}", &err));
    EXPECT_NE(err.find("missing"), std::string::npos) << err;

    auto p = dir / "x.json";
    ASSERT_TRUE(eng::WriteFileAtomic(p, "old"));
    if (!kHaveWriteLimit) GTEST_SKIP() << "this system cannot limit the size of writes";
    {
        ScopedWriteLimit full(4);  // the disk fills up part-way through the write
        EXPECT_FALSE(eng::WriteFileAtomic(p, "a new and longer version", &err));
    }
    EXPECT_NE(err.find("x.json.tmp-"), std::string::npos) << err;
    EXPECT_EQ(Slurp(p), "old");
    EXPECT_EQ(eng::RemoveStaleTemporaries(p), 0) << "the failed write cleaned up after itself";
}

// A file or link already standing where a temporary file might go is never
// written through: the write makes a new file of its own, and start-up
// removes what an interrupted run left behind without touching link targets.
TEST(WriteFileAtomic, NeverFollowsALinkLeftWhereTheTemporaryGoes) {
    TempFolder dir, outside;
    const auto victim = outside / "precious.txt";
    std::ofstream(victim) << "precious";
    auto p = dir / "prefs.json";
    if (!MakeSymlink(victim, dir / "prefs.json.tmp")) GTEST_SKIP() << kNoSymlinks;
    std::ofstream(dir / "prefs.json.tmp-a1b2c3") << "{\"cut off";
    ASSERT_TRUE(MakeSymlink(victim, dir / "prefs.json.tmp-zzzzzz"));

    ASSERT_TRUE(eng::WriteFileAtomic(p, "{}"));
    EXPECT_EQ(Slurp(p), "{}");
    EXPECT_EQ(Slurp(victim), "precious");

    EXPECT_EQ(eng::RemoveStaleTemporaries(p), 3);
    EXPECT_EQ(Slurp(victim), "precious");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"prefs.json"});
}

TEST(KeepCopyAside, CopiesUnderTheFirstFreeNumberAndLeavesTheOriginal) {
    TempFolder dir;
    auto p = dir / "prefs.json";
    std::ofstream(dir / "prefs.json.corrupt-1") << "older";
    std::ofstream(p) << "{\"Vombleton\": \"lots\"}";
    // Number 1 is taken, so the copy gets 2. Unlike KeepAside, tested below, this leaves the
    // original in place.
    EXPECT_EQ(eng::KeepCopyAside(p), dir / "prefs.json.corrupt-2");
    EXPECT_EQ(Slurp(p), "{\"Vombleton\": \"lots\"}");
    EXPECT_EQ(Slurp(dir / "prefs.json.corrupt-2"), Slurp(p));
    EXPECT_EQ(Slurp(dir / "prefs.json.corrupt-1"), "older");
    EXPECT_TRUE(eng::KeepCopyAside(dir / "gone.json").empty());
}

TEST(ReadFile, MissingFileIsAnErrorWithEmptyOutput) {
    TempFolder dir;
    // Starts non-empty so that the test can see the failed read clear it.
    std::string out = "junk", err;
    EXPECT_FALSE(eng::ReadFile(dir / "nope", out, &err));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(err.empty());
}

TEST(KeepAside, TakesTheFirstFreeNumber) {
    TempFolder dir;
    auto p = dir / "prefs.json";
    std::ofstream(dir / "prefs.json.corrupt-1") << "older";
    std::ofstream(p) << "bad";
    auto aside = eng::KeepAside(p);
    EXPECT_EQ(aside, dir / "prefs.json.corrupt-2");
    // The file is moved, not copied: its old name is free afterwards.
    EXPECT_FALSE(std::filesystem::exists(p));
    EXPECT_EQ(Slurp(aside), "bad");
    EXPECT_EQ(Slurp(dir / "prefs.json.corrupt-1"), "older");
    EXPECT_TRUE(eng::KeepAside(dir / "gone.json").empty());
}

// A reader that holds the file open while a save replaces it: POSIX
// replaces the name and the reader keeps the old bytes; Windows may refuse
// the replace while the file is open (a sharing violation). Either way the
// file is whole, old or new, and no temporary file is left behind.
TEST(WriteFileAtomic, AFileHeldOpenByAReaderIsReplacedWholeOrKept) {
    TempFolder dir;
    auto p = dir / "prefs.json";
    ASSERT_TRUE(eng::WriteFileAtomic(p, "old"));
    std::ifstream reader(p, std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    std::string err;
    const bool replaced = eng::WriteFileAtomic(p, "new", &err);
    if (replaced) {
        EXPECT_EQ(Slurp(p), "new");
    } else {
        EXPECT_NE(err.find("cannot replace"), std::string::npos) << err;
        EXPECT_NE(err.find("prefs.json"), std::string::npos) << err;
        EXPECT_EQ(Slurp(p), "old");
    }
    std::string held;
    std::getline(reader, held);
    EXPECT_EQ(held, "old") << "the reader's open file changed under it";
    reader.close();
    EXPECT_EQ(eng::RemoveStaleTemporaries(p), 0) << "a temporary file was left behind";
    // Once the reader is gone the next save goes through.
    ASSERT_TRUE(eng::WriteFileAtomic(p, "newer", &err)) << err;
    EXPECT_EQ(Slurp(p), "newer");
}

#ifdef _WIN32
// Saves go in the player's roaming application data folder, whatever the
// XDG variables say (they are for other systems).
TEST(DataFolder, IsInTheRoamingApplicationDataFolder) {
    ScopedEnv xdg("XDG_DATA_HOME", "C:/xdg/data");
    const char* appData = std::getenv("APPDATA");
    ASSERT_NE(appData, nullptr);
    const auto folder = eng::DataFolder::DefaultPath();
    EXPECT_EQ(folder.filename(), "plonkaroo");
    EXPECT_TRUE(std::filesystem::equivalent(folder.parent_path(), appData)) << folder;
}
#else
TEST(DataFolder, FollowsXdgThenHome) {
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(eng::DataFolder::DefaultPath(), "/xdg/data/plonkaroo");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
        EXPECT_EQ(eng::DataFolder::DefaultPath(), "/home/tester/.local/share/plonkaroo");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(eng::DataFolder::DefaultPath(), "/home/tester/.local/share/plonkaroo");
    }
}
#endif

TEST(DataFolder, ChosenFolderIsCreatedAndEndsWithSeparator) {
    TempFolder dir;
    eng::DataFolder::SetPath(dir / "nested" / "data");
    const std::string text = eng::DataFolder::persistentDataPath();
    // The system's own separator ('/', '\\' on Windows).
    EXPECT_EQ(text, (dir / "nested" / "data").string() +
                        static_cast<char>(std::filesystem::path::preferred_separator));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "nested" / "data"));
    // Game code appends file names directly.
    EXPECT_TRUE(eng::WriteFileAtomic(text + "LevelProgress.xml", "<Data/>"));
    EXPECT_TRUE(std::filesystem::exists(dir / "nested" / "data" / "LevelProgress.xml"));

    eng::DataFolder::SetPath(dir / "slash/");
    EXPECT_EQ(eng::DataFolder::persistentDataPath(), (dir / "slash").string() + "/");
    eng::DataFolder::SetPath({});
}

// A folder of the game's own in the data folder is a real folder there: a
// link (to a folder, or to nowhere) or a file in its place is refused with
// the reason, and nothing is made through it.
TEST(DataFolder, OwnFoldersAreRealFoldersOfTheDataFolder) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool (*plant)(const fs::path& folder, const fs::path& outside);  // false: not here
        bool create;
        const char* says;  // empty: the folder is given
        bool madeHere;     // a real folder stands there afterwards
    } cases[] = {
        {"missing, made", [](const fs::path&, const fs::path&) { return true; }, true, "", true},
        {"missing, not asked to make it", [](const fs::path&, const fs::path&) { return true; },
         false, "", false},
        {"a folder", [](const fs::path& f, const fs::path&) { return fs::create_directory(f); },
         false, "", true},
        {"a link to a folder",
         [](const fs::path& f, const fs::path& o) { return MakeSymlink(o, f); }, true,
         " is a symbolic link", false},
        {"a link to nowhere",
         [](const fs::path& f, const fs::path& o) { return MakeSymlink(o / "gone", f); }, true,
         " is a symbolic link", false},
        {"a file", [](const fs::path& f, const fs::path&) { return bool(std::ofstream(f) << "x"); },
         true, " is not a folder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir, outside;
        eng::DataFolder::SetPath(dir.path());
        const fs::path folder = dir / "levels";
        if (!c.plant(folder, outside.path())) {
            std::printf("skipped \"%s\": %s\n", c.name, kNoSymlinks);
            continue;
        }
        std::string why;
        const fs::path got = eng::DataFolder::OwnFolder("levels", c.create, &why);
        if (std::string(c.says).empty()) {
            EXPECT_EQ(got, folder);
            EXPECT_EQ(why, "");
        } else {
            EXPECT_EQ(got, fs::path());
            EXPECT_EQ(why, folder.string() + c.says);
        }
        EXPECT_EQ(fs::is_directory(fs::symlink_status(folder)), c.madeHere);
        EXPECT_TRUE(fs::is_empty(outside.path())) << "nothing made through a link";
    }
    eng::DataFolder::SetPath({});
}

}  // namespace
