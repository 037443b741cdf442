/*
 * Checks that preferences survive on disk by writing through one store and reading the result back
 * after a reopen, or through a second store on the same folder. Damaged or half-written files are
 * planted as raw text first, and the kept copies are then compared with that text. The fixture
 * gives each test its own folder and store, while the log is shared by the whole process and is
 * cleared before each test. The last two tests use the static interface, whose single store
 * outlives a test and so is closed explicitly.
 */
#include "engine/storage/prefs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/storage/file_io.h"
#include "tests/support/links.h"
#include "tests/support/temp_folder.h"
#include "tests/support/write_limit.h"

namespace {

// The result of the read is dropped, so a missing file gives the same empty text as an empty one.
std::string Slurp(const std::filesystem::path& p) {
    std::string s;
    eng::ReadFile(p, s);
    return s;
}

// The unnamed stream is destroyed at the end of the statement, so the text is flushed and the file
// closed before the caller goes on. Binary mode stops Windows from changing line ends, which keeps
// later comparisons exact.
void Spit(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class PrefStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { eng::Log::Clear(); }
    std::filesystem::path file() const { return dir / "prefs.json"; }
    // Closing first drops the values in memory, so what a test reads next must have come from the
    // file. The result of Open is ignored here; tests that care about it call Open themselves.
    void Reopen() {
        store.Close();
        store.Open(dir.path());
    }
    // Declared before the store so that it is destroyed after it: the folder outlives the store
    // that writes into it.
    TempFolder dir;
    eng::PrefStore store;
};

TEST_F(PrefStoreTest, ValuesOfBothKindsSurviveReopen) {
    ASSERT_TRUE(store.Open(dir.path()));
    store.SetInt("Vombleton", 300);
    store.SetInt("Negative", -7);
    store.SetString("Level", "12");
    store.SetString("Empty", "");

    Reopen();
    EXPECT_EQ(store.GetInt("Vombleton", 0), 300);
    EXPECT_EQ(store.GetInt("Negative", 0), -7);
    EXPECT_EQ(store.GetString("Level", "none"), "12");
    // HasKey tells a stored empty text from a missing key, and the fallback "none" must not
    // replace it.
    EXPECT_TRUE(store.HasKey("Empty"));
    EXPECT_EQ(store.GetString("Empty", "none"), "");
    EXPECT_FALSE(store.HasKey("Missing"));
    EXPECT_EQ(store.GetInt("Missing", 42), 42);
    EXPECT_EQ(store.GetString("Missing", "dflt"), "dflt");
}

TEST_F(PrefStoreTest, DeletesReachTheFile) {
    store.Open(dir.path());
    store.SetInt("a", 1);
    store.SetString("b", "x");
    store.DeleteKey("a");
    Reopen();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetString("b"), "x");

    store.DeleteAll();
    Reopen();
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.ToJson(), nlohmann::json::object());
}

TEST_F(PrefStoreTest, KeyHoldsOneKindAtATime) {
    store.Open(dir.path());
    store.SetInt("k", 5);
    // A number is not converted when read as a text: 5 comes back as the fallback, not as "5".
    EXPECT_EQ(store.GetString("k", "dflt"), "dflt");
    store.SetString("k", "five");
    EXPECT_EQ(store.GetInt("k", 9), 9);
    Reopen();
    EXPECT_EQ(store.GetString("k"), "five");
    EXPECT_EQ(store.GetInt("k", 9), 9);
    // A text of digits is still a text.
    store.SetString("n", "7");
    Reopen();
    EXPECT_EQ(store.GetInt("n", -1), -1);
}

TEST_F(PrefStoreTest, UnreadableFileIsKeptAsideAndStoreStartsEmpty) {
    struct Case {
        const char* what;
        const char* text;
    };
    // The first and last texts do not parse at all; the middle two are valid JSON whose root is
    // not an object.
    const Case cases[] = {
        {"not json", "{\"Vombleton\": 3"},
        {"root is a list", "[1, 2, 3]"},
        {"root is a number", "300"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        eng::Log::Clear();
        Spit(folder / "prefs.json", c.text);
        eng::PrefStore s;
        // False reports that the file could not be used as it was, not that the store is closed:
        // the SetInt below still reaches the disk.
        EXPECT_FALSE(s.Open(folder.path()));
        EXPECT_EQ(s.ToJson(), nlohmann::json::object());
        EXPECT_EQ(Slurp(folder / "prefs.json.corrupt-1"), c.text);
        EXPECT_TRUE(eng::Log::Contains((folder / "prefs.json").string()));
        // The store works on, and saves a fresh file.
        s.SetInt("Vombleton", 300);
        // Opened while the first store is still open, so the value must have been written by
        // SetInt itself, without waiting for Close.
        eng::PrefStore again;
        EXPECT_TRUE(again.Open(folder.path()));
        EXPECT_EQ(again.GetInt("Vombleton"), 300);
    }
}

TEST_F(PrefStoreTest, EarlierKeptFileIsNeverOverwritten) {
    Spit(file(), "first bad");
    EXPECT_FALSE(store.Open(dir.path()));
    // The first bad file has taken number 1, so this one must get number 2.
    Spit(file(), "second bad");
    EXPECT_FALSE(store.Open(dir.path()));
    EXPECT_EQ(Slurp(dir / "prefs.json.corrupt-1"), "first bad");
    EXPECT_EQ(Slurp(dir / "prefs.json.corrupt-2"), "second bad");
}

TEST_F(PrefStoreTest, EntriesOfWrongKindAreDroppedTheRestKept) {
    // Half is not a whole number, and Huge is above 2147483647, the largest 32-bit int.
    const std::string original =
        R"({"Vombleton": 500, "Bad": [1], "Level": "3", "Half": 1.5, "Huge": 99999999999})";
    Spit(file(), original);
    EXPECT_FALSE(store.Open(dir.path()));
    EXPECT_EQ(store.GetInt("Vombleton"), 500);
    EXPECT_EQ(store.GetString("Level"), "3");
    EXPECT_FALSE(store.HasKey("Bad"));
    EXPECT_FALSE(store.HasKey("Half"));
    EXPECT_FALSE(store.HasKey("Huge"));
    EXPECT_TRUE(eng::Log::Contains("key 'Bad'"));
    EXPECT_TRUE(eng::Log::Contains("key 'Huge'"));
    // Nothing is lost: the original is kept, the good part saved.
    EXPECT_EQ(Slurp(dir / "prefs.json.corrupt-1"), original);
    Reopen();
    EXPECT_EQ(store.GetInt("Vombleton"), 500);
}

TEST_F(PrefStoreTest, StaleTemporaryFileFromACrashIsHarmless) {
    store.Open(dir.path());
    store.SetInt("Vombleton", 700);
    // Holds 1 where the real file holds 700, so loading the wrong file would show.
    Spit(dir / "prefs.json.tmp", "{\"Vombleton\": 1");  // a write cut off part-way
    Reopen();
    EXPECT_EQ(store.GetInt("Vombleton"), 700);
    store.SetInt("Vombleton", 800);
    Reopen();
    EXPECT_EQ(store.GetInt("Vombleton"), 800);
}

// A link planted where the temporary file used to go, pointing out of the
// data folder: start-up removes the link and no write goes through it.
TEST_F(PrefStoreTest, LinkAtTheTemporaryNameIsRemovedAndNeverWrittenThrough) {
    TempFolder outside;
    Spit(outside / "elsewhere.txt", "not ours");
    if (!MakeSymlink(outside / "elsewhere.txt", dir / "prefs.json.tmp"))
        GTEST_SKIP() << kNoSymlinks;
    store.Open(dir.path());
    // symlink_status looks at the link itself; a plain exists would follow it and answer for the
    // target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "prefs.json.tmp")));
    EXPECT_TRUE(eng::Log::Contains("left by an interrupted write"));
    store.SetInt("Vombleton", 700);
    EXPECT_EQ(Slurp(outside / "elsewhere.txt"), "not ours");
    Reopen();
    EXPECT_EQ(store.GetInt("Vombleton"), 700);
}

// A number stored as a text: reading it as a number warns (once), and the
// file is copied aside before the first change rewrites it.
TEST_F(PrefStoreTest, TextWhereANumberIsReadIsReportedAndKeptBeforeItChanges) {
    const std::string original = "{\"Vombleton\": \"lots\", \"Level\": \"3\"}";
    Spit(file(), original);
    store.Open(dir.path());
    EXPECT_EQ(store.GetInt("Vombleton", 0), 0);
    // Read twice on purpose: the count below must still be 1.
    EXPECT_EQ(store.GetInt("Vombleton", 0), 0);
    int warnings = 0;
    for (const auto& line : eng::Log::Lines())
        warnings += line.find("key 'Vombleton' holds the text 'lots'") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(eng::Log::Contains(file().string() + ": key 'Vombleton'"));

    store.SetInt("Vombleton", 100);
    EXPECT_EQ(Slurp(dir / "prefs.json.corrupt-1"), original);
    store.SetInt("Vombleton", 200);
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json.corrupt-2")) << "one copy is enough";
    Reopen();
    EXPECT_EQ(store.GetInt("Vombleton"), 200);
    EXPECT_EQ(store.GetString("Level"), "3");
}

TEST_F(PrefStoreTest, FailedWriteLeavesPreviousFileReadable) {
    store.Open(dir.path());
    store.SetInt("Vombleton", 700);
    // Cleared so that the message checked below can only come from the failed write.
    eng::Log::Clear();
    if (!kHaveWriteLimit) GTEST_SKIP() << "this system cannot limit the size of writes";
    {
        ScopedWriteLimit full(4);  // the disk fills up part-way through the write
        store.SetInt("Vombleton", 10);
    }
    EXPECT_TRUE(eng::Log::Contains("PREFS"));
    EXPECT_EQ(store.GetInt("Vombleton"), 10);  // kept for this run

    // The first store still answers 10 from memory, while a new one finds the 700 of the last
    // write that succeeded.
    eng::PrefStore other;
    EXPECT_TRUE(other.Open(dir.path()));
    EXPECT_EQ(other.GetInt("Vombleton"), 700);
}

// Changes that belong together reach the file in one write at the end of
// the outermost batch: until then the file is as before, so a crash leaves
// all of them or none.
TEST_F(PrefStoreTest, ABatchIsOneWriteAtItsEnd) {
    store.Open(dir.path());
    store.SetInt("year", 2025);
    const std::string before = Slurp(file());
    store.BeginBatch();
    store.SetInt("year", 2026);
    // Batches nest: the first EndBatch only closes this inner one, and the second one writes.
    store.BeginBatch();
    store.SetInt("month", 3);
    store.DeleteKey("missing");
    store.EndBatch();
    EXPECT_EQ(Slurp(file()), before) << "an inner batch writes nothing";
    store.SetString("day", "2");
    EXPECT_EQ(Slurp(file()), before);
    store.EndBatch();
    eng::PrefStore other;
    other.Open(dir.path());
    EXPECT_EQ(other.ToJson(), (nlohmann::json{{"year", 2026}, {"month", 3}, {"day", "2"}}));
    // Unbatched changes are written at once again.
    store.SetInt("month", 4);
    other.Open(dir.path());
    EXPECT_EQ(other.GetInt("month"), 4);
}

TEST(Prefs, WorksInMemoryWhenNoFolderIsOpen) {
    // Drops whatever an earlier test left in the shared store.
    eng::Prefs::Close();
    eng::Prefs::SetInt("Vombleton", 250);
    eng::Prefs::SetString("Level", "4");
    EXPECT_EQ(eng::Prefs::GetInt("Vombleton", 300), 250);
    EXPECT_EQ(eng::Prefs::GetString("Level"), "4");
    EXPECT_FALSE(eng::Prefs::Store().isOpen());
    eng::Prefs::Close();
    // With no folder open nothing was saved, so closing loses the 250 and the fallback comes back.
    EXPECT_EQ(eng::Prefs::GetInt("Vombleton", 300), 300);
}

TEST(Prefs, StaticCallsReachTheOpenedFolder) {
    TempFolder dir;
    ASSERT_TRUE(eng::Prefs::Open(dir.path()));
    eng::Prefs::SetInt("HighScore", 12);
    eng::PrefStore reader;
    reader.Open(dir.path());
    EXPECT_EQ(reader.GetInt("HighScore"), 12);
    // Lets go of the folder before it is removed at the end of the test, since the shared store
    // lives on.
    eng::Prefs::Close();
}

}  // namespace
