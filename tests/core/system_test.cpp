// The operating system's forms of files and paths (engine/core/system.h):
// the same answers on every system the game is built for.
#include "engine/core/system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using eng::sys::IsResourcePath;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Names that templates, sprites and workshop levels are read by: every one
// that could leave its folder on some system is refused on all of them, so
// a name that works on one works on every other.
TEST(ResourcePath, StaysInsideItsFolderOnEverySystem) {
    struct Case {
        const char* name;
        bool ok;
    };
    const Case cases[] = {
        {"Levels/Level12", true},
        {"ui/buttons/play", true},
        {"pot.v2", true},
        {"Levels/../Levels/Level1", false},
        {"..", false},
        {"../assets", false},
        {"a/..", false},
        {"", false},
        // Absolute on POSIX.
        {"/etc/passwd", false},
        // Absolute or rooted on Windows, relative names on POSIX.
        {"C:/Windows/win.ini", false},
        {"C:Windows", false},
        {"c:", false},
        {"\\Windows\\win.ini", false},
        {"\\\\server\\share\\x", false},
        {"//server/share/x", false},
        {"Levels\\..\\..\\x", false},
        {"sprites\\pot", false},
        // Devices that Windows opens in any folder, any case, any extension.
        {"CON", false},
        {"con", false},
        {"Levels/nul.json", false},
        {"aux.txt", false},
        {"PRN", false},
        {"COM1", false},
        {"lpt9.svg", false},
        {"CON ", false},
        {"conout$", false},
        // Names that only look like devices.
        {"CONSOLE", true},
        {"COM", true},
        {"COM10", true},
        {"Levels/icon", true},
        {"nullish", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsResourcePath(c.name), c.ok) << '"' << c.name << '"';
    EXPECT_FALSE(IsResourcePath(std::string("pot\0/../x", 9)));
}

TEST(SystemFiles, ReplaceTakesTheNameOfAnExistingFile) {
    TempFolder dir;
    Put(dir / "new", "new bytes");
    Put(dir / "old", "old bytes");
    ASSERT_EQ(eng::sys::Replace(dir / "new", dir / "old"), 0) << std::strerror(errno);
    EXPECT_EQ(Slurp(dir / "old"), "new bytes");
    EXPECT_FALSE(fs::exists(dir / "new"));
}

TEST(SystemFiles, AHardLinkNeverReplacesAName) {
    TempFolder dir;
    Put(dir / "a", "first");
    Put(dir / "b", "second");
    EXPECT_EQ(eng::sys::HardLink(dir / "a", dir / "b"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Slurp(dir / "b"), "second");
    if (eng::sys::HardLink(dir / "a", dir / "c") != 0) {
        EXPECT_EQ(errno, ENOTSUP) << "a link fails only where the filesystem has none";
        GTEST_SKIP() << "this filesystem has no hard links";
    }
    EXPECT_EQ(Slurp(dir / "c"), "first");
}

TEST(SystemFiles, ANewFileIsNeverAnExistingOne) {
    TempFolder dir;
    Put(dir / "kept", "kept");
    EXPECT_LT(eng::sys::CreateNew(dir / "kept"), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Slurp(dir / "kept"), "kept");
    // Written in binary: a line end stays one byte on every system.
    std::FILE* f = eng::sys::CreateNewStream(dir / "log");
    ASSERT_NE(f, nullptr);
    std::fputs("one\ntwo\n", f);
    std::fclose(f);
    EXPECT_EQ(Slurp(dir / "log"), "one\ntwo\n");
}

TEST(SystemFiles, OnlyRegularFilesAreReadAsFiles) {
    TempFolder dir;
    Put(dir / "file", "12345");
    EXPECT_FALSE(eng::sys::IsOtherThanRegular(dir / "file"));
    EXPECT_TRUE(eng::sys::IsOtherThanRegular(dir.path()));
    EXPECT_FALSE(eng::sys::IsOtherThanRegular(dir / "missing"));
    const int fd = eng::sys::OpenToRead(dir / "file");
    ASSERT_GE(fd, 0);
    std::uint64_t size = 0;
    EXPECT_TRUE(eng::sys::IsRegular(fd, size));
    EXPECT_EQ(size, 5u);
    char buffer[8] = {};
    EXPECT_EQ(eng::sys::Read(fd, buffer, sizeof buffer), 5);
    EXPECT_EQ(eng::sys::Close(fd), 0);
}

TEST(SystemPlaces, TheExecutableAndTheUsersFoldersAreAbsolute) {
    const fs::path exe = eng::sys::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(exe.is_absolute()) << exe;
    EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
    for (auto place : {eng::sys::Place::Saves, eng::sys::Place::State, eng::sys::Place::Cache}) {
        const fs::path folder = eng::sys::UserFolder(place);
        if (!folder.empty()) {
            EXPECT_TRUE(folder.is_absolute()) << folder;
        }
    }
}

TEST(SystemTime, LocalTimeIsACalendarDate) {
    const std::tm tm = eng::sys::LocalTime(86400 * 400);  // 5 February 1971, in every zone
    EXPECT_EQ(tm.tm_year, 71);
    EXPECT_EQ(tm.tm_mon, 1);
}

}  // namespace
