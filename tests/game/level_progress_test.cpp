// The level progress file's rules, straight against the store: which result
// replaces which, where a replaced record goes, and what happens to files
// that cannot be read. The full win path is covered in level_mode_test.cpp.
#include "game/level/level_progress.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Records = std::vector<std::pair<std::string, std::string>>;

std::string Xml(const Records& records) {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Data>\n";
    for (const auto& [name, text] : records) s += "  <" + name + ">" + text + "</" + name + ">\n";
    return s + "</Data>\n";
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The elements under Data, in file order; empty with a failure when the file
// is not a progress file.
Records ReadRecords(const fs::path& p) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(p.c_str())) << ReadAll(p);
    Records out;
    pugi::xml_node data = doc.child("Data");
    EXPECT_TRUE(data) << ReadAll(p);
    for (pugi::xml_node el : data.children()) out.emplace_back(el.name(), el.child_value());
    return out;
}

// Files in the data folder other than the progress file.
std::vector<fs::path> KeptAside(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename() != "LevelProgress.xml") out.push_back(e.path());
    return out;
}

class ProgressFile : public testing::Test {
  protected:
    void SetUp() override {
        eng::Log::SetEcho(false);
        eng::DataFolder::SetPath(data_.path());
    }
    void TearDown() override {
        eng::DataFolder::SetPath({});
        eng::Log::SetEcho(true);
    }
    fs::path File() const { return data_.path() / "LevelProgress.xml"; }
    void Seed(const std::string& text) { std::ofstream(File(), std::ios::binary) << text; }

    TempFolder data_;
    game::LevelProgress store_;
};

struct SaveCase {
    std::string name;
    Records before;  // empty: no file
    std::string level;
    int stars;
    Records after;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressSave : public ProgressFile, public testing::WithParamInterface<SaveCase> {};

TEST_P(ProgressSave, KeepsTheBestCountAndMovesRewrittenRecordsToTheEnd) {
    const SaveCase& c = GetParam();
    if (!c.before.empty()) Seed(Xml(c.before));
    store_.SaveProgress(c.level, c.stars);
    EXPECT_EQ(ReadRecords(File()), c.after);
    EXPECT_TRUE(KeptAside(data_.path()).empty()) << "a readable file is never kept aside";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ProgressSave,
    testing::Values(SaveCase{"first_win_creates_the_file", {}, "1", 3, {{"Level-1", "3"}}},
                    SaveCase{"better_replaces_and_moves_last",
                             {{"Level-4", "1"}, {"Level-2", "3"}},
                             "4",
                             3,
                             {{"Level-2", "3"}, {"Level-4", "3"}}},
                    SaveCase{"equal_replaces_and_moves_last",
                             {{"Level-4", "3"}, {"Level-2", "1"}},
                             "4",
                             3,
                             {{"Level-2", "1"}, {"Level-4", "3"}}},
                    SaveCase{"worse_keeps_count_and_place",
                             {{"Level-4", "3"}, {"Level-2", "1"}},
                             "4",
                             2,
                             {{"Level-4", "3"}, {"Level-2", "1"}}},
                    SaveCase{"new_level_goes_after_the_others_whatever_its_number",
                             {{"Level-9", "2"}, {"Level-12", "3"}},
                             "3",
                             1,
                             {{"Level-9", "2"}, {"Level-12", "3"}, {"Level-3", "1"}}},
                    SaveCase{"level_text_is_used_as_given",
                             {{"Level-1", "2"}},
                             "12",
                             2,
                             {{"Level-1", "2"}, {"Level-12", "2"}}}),
    [](const testing::TestParamInfo<SaveCase>& p) { return p.param.name; });

TEST_F(ProgressFile, EverySaveOfAReadableFileLogsLevelAndStars) {
    Seed(Xml({{"Level-4", "3"}}));
    store_.SaveProgress("4", 2);
    EXPECT_TRUE(eng::Log::Contains("4 2"));
}

struct BadFileCase {
    std::string name;
    std::string text;
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressBadFile : public ProgressFile, public testing::WithParamInterface<BadFileCase> {};

// An unreadable file is moved aside with its bytes intact, the move is logged,
// and the new result is still recorded.
TEST_P(ProgressBadFile, IsKeptAsideLoggedAndTheWinStillRecorded) {
    const std::string text = GetParam().text;
    Seed(text);
    store_.SaveProgress("5", 2);

    EXPECT_EQ(ReadRecords(File()), (Records{{"Level-5", "2"}}));
    std::vector<fs::path> aside = KeptAside(data_.path());
    ASSERT_EQ(aside.size(), 1u) << "the old file is kept under one new name";
    EXPECT_EQ(ReadAll(aside[0]), text);
    EXPECT_TRUE(eng::Log::Contains(aside[0].filename().string())) << "the new name is logged";
}

// Far deeper than the format's root and records: saving it back would cost
// memory growing with the square of the depth.
std::string Nested(int depth) {
    std::string s = "<Data><Level-1>";
    for (int i = 0; i < depth; ++i) s += "<x>";
    for (int i = 0; i < depth; ++i) s += "</x>";
    return s + "</Level-1></Data>";
}

INSTANTIATE_TEST_SUITE_P(Files, ProgressBadFile,
                         testing::Values(BadFileCase{"not_xml", "<Data><Level-1>3</Lev"},
                                         BadFileCase{"no_data_root",
                                                     "<Stars><Level-1>3</Level-1></Stars>"},
                                         BadFileCase{"nested_inside_a_record", Nested(2000)},
                                         BadFileCase{"text_split_inside_a_record",
                                                     "<Data><Level-2>3<!-- x -->1</Level-2>"
                                                     "</Data>"}),
                         [](const testing::TestParamInfo<BadFileCase>& p) { return p.param.name; });

// A record whose count is not a number is replaced, but the file around it
// is readable: its other records stay and the old bytes are kept aside.
TEST_F(ProgressFile, RecordThatIsNotANumberIsReplacedAndTheOldFileKept) {
    const std::string text = Xml({{"Level-2", "3"}, {"Level-5", "lots"}});
    Seed(text);
    store_.SaveProgress("5", 1);

    EXPECT_EQ(ReadRecords(File()), (Records{{"Level-2", "3"}, {"Level-5", "1"}}));
    std::vector<fs::path> aside = KeptAside(data_.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(aside[0]), text);
}

// Element names are made only from level numbers: any other level text
// records nothing and leaves the file as it was.
TEST_F(ProgressFile, LevelThatIsNotALevelNumberRecordsNothing) {
    const std::string text = Xml({{"Level-2", "3"}, {"Level-5", "2"}});
    for (const char* level : {"1></Data><x", "abc", "99999999999999", "0", "-3", "82", ""}) {
        SCOPED_TRACE(level);
        Seed(text);
        eng::Log::Clear();
        store_.SaveProgress(level, 3);
        EXPECT_EQ(ReadAll(File()), text);
        EXPECT_TRUE(eng::Log::Contains("is not a level number"));
    }
    EXPECT_TRUE(KeptAside(data_.path()).empty());
    store_.SaveProgress("81", 1);
    EXPECT_EQ(ReadRecords(File()),
              (Records{{"Level-2", "3"}, {"Level-5", "2"}, {"Level-81", "1"}}));
}

}  // namespace
