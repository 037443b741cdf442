// The level list of won levels and the more-apps list, opened from the main
// menu in whole headless runs of the shipped game.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_run.h"

namespace {

using namespace game_run;

// The parent folders are made first because std::ofstream creates a file but not its directories.
// Binary mode keeps the bytes as given, which the later comparison with ReadAll relies on. The
// temporary stream closes at the end of its statement, so the text is on disk before a run starts.
void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Entries and ListWidth both look up this object: its children are the entries, and the first
// number of its size is the width.
constexpr const char* kList = "LevelSelect/Content/List/Scroll Rect";

// The defaulted comparison checks label and star count together, which lets EXPECT_EQ compare
// whole vectors, order included.
struct Entry {
    std::string label;
    int stars;
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this overload by argument type, so a failed comparison prints an entry as, say,
// 7:3 instead of raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << e.label << ":" << e.stars;
}

// The entries of the open list, in list order.
std::vector<Entry> Entries(const Json& dump) {
    std::vector<Entry> out;
    const Json* list = Obj(dump, kList);
    // A list that is missing gives the same empty result as a list with no entries. Callers that
    // must tell the two apart need another check, such as ListWidth or Stack.
    if (!list) return out;
    for (const Json& entry : (*list)["children"]) {
        Entry e;
        int stars = 0;
        for (const Json& child : entry["children"]) {
            std::string name = child["name"];
            if (name == "Text") e.label = (*Comp(&child, "Text"))["text"];
            // Star objects can be in the dump while inactive, so only active ones count towards
            // the result.
            if (name.starts_with("Star") && child["active"].get<bool>()) ++stars;
        }
        e.stars = stars;
        out.push_back(e);
    }
    return out;
}

// Gives -1 when the list object is missing. No expected width is negative, so the test fails even
// in the cases that expect no entries, where Entries alone would pass.
float ListWidth(const Json& dump) {
    const Json* list = Obj(dump, kList);
    return list ? (*list)["size"][0].get<float>() : -1;
}

struct ListCase {
    std::string name;
    std::string file;  // empty: no progress file
    std::vector<Entry> entries;
    // Each of these must appear in the log. Further messages do not fail the case, so an empty
    // vector does not claim a silent run.
    std::vector<std::string> warnings;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelList : public testing::TestWithParam<ListCase> {};

TEST_P(LevelList, ListsTheReadableLevelsInOrderAndLeavesTheFileAlone) {
    const ListCase& c = GetParam();
    GameRun run("0");
    // The file has to be in place before Play, since the script opens the list during that run.
    if (!c.file.empty()) WriteFile(run.progressFile(), c.file);
    ASSERT_EQ(run.Play("frames 1\nclick LevelsButton\nframes 2\n"), app::kExitOk) << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(Stack(end), std::vector<std::string>{"LevelSelect"});
    EXPECT_EQ(Entries(end), c.entries);
    // Three entries give 264 and none give 0, which the -1 for a missing list cannot match.
    EXPECT_FLOAT_EQ(ListWidth(end), 88.0f * c.entries.size()) << "88 wider per entry";
    // An empty list says how it fills instead of showing a blank box.
    const Json* empty = Obj(end, "LevelSelect/Content/List/Empty");
    EXPECT_EQ(Active(empty), c.entries.empty());
    const Json* line = Comp(empty, "Text");
    // This has to be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(line, nullptr);
    EXPECT_EQ((*line)["text"], "Win a level to replay it here");
    for (const auto& w : c.warnings) EXPECT_TRUE(Logged(end, w)) << w;
    if (c.file.empty()) {
        // Opening the list without a progress file must not create one.
        EXPECT_FALSE(fs::exists(run.progressFile()));
    } else {
        EXPECT_EQ(ReadAll(run.progressFile()), c.file) << "the list never writes the file";
    }
}

// Saving moves a rewritten record to the end of the file, so file order says nothing about level
// order. The gaps case needs a numeric sort: as text, 12 would come before 2. Among the bad
// elements, the first Level-2 wins with 2 stars over its repeat with 1, and Level-1 is still read
// after them. In the file that is cut short, the two closed records are listed, while Level-3 is
// dropped although its 1 can be read.
INSTANTIATE_TEST_SUITE_P(
    Files, LevelList,
    testing::Values(
        ListCase{"no_file", "", {}, {}},
        ListCase{"three_levels",
                 "<Data><Level-1>3</Level-1><Level-2>1</Level-2><Level-3>2</Level-3></Data>",
                 {{"1", 3}, {"2", 1}, {"3", 2}},
                 {}},
        ListCase{"written_out_of_order",
                 "<Data><Level-3>2</Level-3><Level-1>3</Level-1><Level-2>1</Level-2></Data>",
                 {{"1", 3}, {"2", 1}, {"3", 2}},
                 {}},
        ListCase{"gaps_in_any_order",
                 "<Data><Level-12>1</Level-12><Level-7>3</Level-7><Level-2>2</Level-2></Data>",
                 {{"2", 2}, {"7", 3}, {"12", 1}},
                 {}},
        ListCase{"bad_elements_skipped",
                 "<Data><Level-2>2</Level-2><Bonus>3</Bonus><Level-4>lots</Level-4>"
                 "<Level-x>1</Level-x><Level-2>1</Level-2><Level-1>3</Level-1></Data>",
                 {{"1", 3}, {"2", 2}},
                 {"element 'Bonus' is not named Level- and a level number",
                  "element 'Level-4' holds 'lots', not a star count",
                  "element 'Level-x' is not named Level- and a level number",
                  "element 'Level-2' repeats level 2"}},
        ListCase{"cut_short",
                 "<Data><Level-1>3</Level-1><Level-2>2</Level-2><Level-3>1",
                 {{"1", 3}, {"2", 2}},
                 {"LevelProgress.xml is damaged", "element 'Level-3' is cut short"}},
        ListCase{"not_xml", "stars: lots", {}, {}}),
    [](const testing::TestParamInfo<ListCase>& p) { return p.param.name; });

// The numbers are chosen so that a wrong source for the level shows up. Level 7 is the second
// entry and CurrentLevel is 9, so taking the position or the saved level would not give 7. Both
// prefs must come out of the replay with the values the script gave them.
TEST(LevelListEntry, LabelledSevenReplaysLevelSevenWithoutAStake) {
    GameRun run("0");
    WriteFile(run.progressFile(), "<Data><Level-2>1</Level-2><Level-7>3</Level-7></Data>");
    ASSERT_EQ(run.Play("pref Vombleton 300\npref CurrentLevel 9\nframes 1\nclick LevelsButton\n"
                       "frames 1\nclick \"Scroll Rect/Level-7\"\nframes 2\n"),
              app::kExitOk)
        << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(end["scene"]["index"], 1);
    const Json& stack = Component(end, "StackManager");
    EXPECT_EQ(stack["LocalLevel"], true);
    EXPECT_EQ(stack["LocalLevelIndex"], 7);
    EXPECT_NE(Obj(end, "Level7"), nullptr) << "the layout of level 7 is built";
    EXPECT_EQ(end["prefs"]["Vombleton"], 300) << "no stake";
    EXPECT_EQ(end["prefs"]["CurrentLevel"], 9);
    EXPECT_EQ(Cues(end, "click").size(), 2u) << "the list button and the entry";
}

// The list is opened twice in one run, so closing it with the button must also leave the menu able
// to open it again for the back key. The expect lines check each close as it happens, and the
// empty stack at the end shows that no panel is left behind.
TEST(LevelListPanel, ClosesWithItsCloseButtonAndTheBackKey) {
    GameRun run("0");
    ASSERT_EQ(
        run.Play("frames 1\nclick LevelsButton\nframes 1\nclick LevelSelect/Content/CloseBtn\n"
                 "frames 1\nexpect object LevelSelect missing\nclick LevelsButton\nframes 1\n"
                 "back\nframes 1\nexpect object LevelSelect missing\n"),
        app::kExitOk)
        << run.errors();
    EXPECT_TRUE(Stack(run.Dump("end")).empty());
}

// ============================================================================
// More apps.
// ============================================================================

std::vector<std::string> RowNames(const Json& dump) {
    // Texts are collected in row order. A missing Rows object gives an empty result, just like a
    // panel without rows.
    std::vector<std::string> out;
    const Json* rows = Obj(dump, "More Apps/Content/List/Rows");
    if (!rows) return out;
    for (const Json& row : (*rows)["children"])
        for (const Json& child : row["children"])
            if (child["name"] == "Name") out.push_back((*Comp(&child, "Text"))["text"]);
    return out;
}

std::vector<std::string> OpenedUrls(const Json& dump) {
    std::vector<std::string> out;
    for (const Json& r : dump["platform"]["openedUrls"]) out.push_back(r["url"]);
    return out;
}

// No settings file is written here, so the row comes from what the game ships with. The last click
// path is quoted because the object's name contains a space.
TEST(MoreApps, ShipsOneRowOpeningThisGamesStorePage) {
    GameRun run("0");
    run.platform = "android";
    ASSERT_EQ(run.Play("frames 1\nclick MoreAppsButton\nframes 1\nclick App0/Download\n"
                       "frames 1\nclick \"More Apps/CloseBtn\"\nframes 1\n"),
              app::kExitOk)
        << run.errors();
    EXPECT_EQ(OpenedUrls(run.Dump("end")),
              std::vector<std::string>{
                  "https://play.example.com/store/apps/details?id=com.example.plonkaroo"});
    EXPECT_EQ(Obj(run.Dump("end"), "More Apps"), nullptr);
    EXPECT_TRUE(Stack(run.Dump("end")).empty());
}

// The count goes into moreAppsCount, and rows holds the names expected on screen. The two differ
// when the count exceeds the apps listed.
struct AppsCase {
    std::string name;
    int count;
    std::vector<std::string> rows;
};

void PrintTo(const AppsCase& c, std::ostream* os) {
    *os << c.name;
}

// What the settings file says is checked before it is used: icons are plain
// names of the game's sprites, the count a whole number in range, the list
// no longer than fifty.
TEST(MoreApps, SettingsFromTheDataFolderAreCheckedWhereTheyAreRead) {
    struct Case {
        const char* name;
        std::string apps;   // the moreApps list
        // Kept as text so that values such as 1e30 or 2147483648 reach the settings file exactly
        // as spelled, without passing through a C++ number type.
        std::string count;  // moreAppsCount, as written
        std::size_t rows;
        std::string warning;
    };
    // The icon is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    auto app = [](const std::string& icon) {
        return R"({"name": "Other", "icon": ")" + icon + R"(", "url": "https://example.com/o"})";
    };
    std::string sixty;
    // The comma goes before every app but the first, because JSON allows none at the start of a
    // list.
    for (int i = 0; i < 60; ++i) sixty += (i ? "," : "") + app("app_plonkaroo");
    // A rejected icon still leaves its row in place, and a rejected count falls back to the length
    // of the list, here 1. The sixty apps come with a count of 50, the top of the allowed range,
    // so the only warning expected is the one about the list's length.
    const Case cases[] = {
        {"icon outside the assets", app("../../../elsewhere/x"), "1", 1,
         "the icon '../../../elsewhere/x' of 'Other' is not a plain sprite name"},
        {"icon by absolute path", app("/usr/share/icons/x"), "1", 1,
         "the icon '/usr/share/icons/x' of 'Other' is not a plain sprite name"},
        {"count of 2^31", app("app_plonkaroo"), "2147483648", 1,
         "moreAppsCount 2147483648 is not a whole number from 0 to 50; showing 1"},
        {"count of 1e30", app("app_plonkaroo"), "1e30", 1,
         "moreAppsCount 1e+30 is not a whole number from 0 to 50; showing 1"},
        {"count below zero", app("app_plonkaroo"), "-3", 1,
         "moreAppsCount -3 is not a whole number from 0 to 50; showing 1"},
        {"sixty apps", sixty, "50", 50, "moreApps lists 60 apps; showing the first 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run("0");
        const fs::path settings = run.data() / "settings.json";
        WriteFile(settings, "{\"moreAppsCount\": " + c.count + ", \"moreApps\": [" + c.apps + "]}");
        ASSERT_EQ(run.Play("frames 1\nclick MoreAppsButton\nframes 1\n"), app::kExitOk)
            << run.errors();
        const Json& end = run.Dump("end");
        EXPECT_EQ(RowNames(end).size(), c.rows);
        // The message must start with the full path of the settings file, so the log shows where
        // the bad value came from.
        EXPECT_TRUE(Logged(end, settings.string() + ": " + c.warning)) << c.warning;
        // No row shows anything but the game's own sprite.
        const Json* rows = Obj(end, "More Apps/Content/List/Rows");
        ASSERT_NE(rows, nullptr);
        // Searching the serialized rows covers every field of every child, so a rejected path
        // would be found wherever it ended up.
        EXPECT_EQ(rows->dump().find("elsewhere"), std::string::npos);
        EXPECT_EQ(rows->dump().find("/usr/share"), std::string::npos);
    }
}

class MoreAppsSettings : public testing::TestWithParam<AppsCase> {};

// Settings in the data folder name four apps; only the first three positions
// have a store link.
TEST_P(MoreAppsSettings, ListHowManyTheSettingsSayAndOnlyPositionsBelowThreeOpen) {
    const AppsCase& c = GetParam();
    GameRun run("0");
    run.platform = "android";
    // Each name and link carries its index, so a wrong row or a wrong link can be told from the
    // result.
    std::string apps;
    for (int i = 0; i < 4; ++i)
        apps += std::string(i ? "," : "") + "{\"name\": \"Game " + std::to_string(i) +
                "\", \"icon\": \"app_plonkaroo\", \"url\": \"https://example.com/" +
                std::to_string(i) + "\"}";
    WriteFile(run.data() / "settings.json",
              "{\"moreAppsCount\": " + std::to_string(c.count) + ", \"moreApps\": [" + apps + "]}");
    std::string s = "frames 1\nclick MoreAppsButton\nframes 1\n";
    // Every expected row is clicked, the fourth included, so a link opened from there would show
    // up as an extra URL.
    for (std::size_t i = 0; i < c.rows.size(); ++i)
        s += "click App" + std::to_string(i) + "/Download\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const Json& end = run.Dump("end");
    EXPECT_EQ(RowNames(end), c.rows);
    std::vector<std::string> opened;
    // Four rows give links 0, 1 and 2, while two rows give 0 and 1.
    for (std::size_t i = 0; i < c.rows.size() && i < 3; ++i)
        opened.push_back("https://example.com/" + std::to_string(i));
    EXPECT_EQ(OpenedUrls(end), opened);
    // The message is spelled out for a count of 5 against four apps, so another case above four
    // would need its own text.
    if (c.count > 4) {
        EXPECT_TRUE(Logged(end, "moreAppsCount is 5 but moreApps lists 4"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, MoreAppsSettings,
    testing::Values(AppsCase{"none", 0, {}}, AppsCase{"two", 2, {"Game 0", "Game 1"}},
                    AppsCase{"four", 4, {"Game 0", "Game 1", "Game 2", "Game 3"}},
                    AppsCase{"more_than_listed", 5, {"Game 0", "Game 1", "Game 2", "Game 3"}}),
    [](const testing::TestParamInfo<AppsCase>& p) { return p.param.name; });

}  // namespace
