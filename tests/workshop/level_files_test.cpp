// The workshop's files as a player meets them: My levels, Open and Share
// over level files that anyone may have written, the record of what this
// machine proved, what a killed save leaves behind, and a levels folder that
// is not the game's own.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/workshop/layout.h"
#include "game/workshop/share_code.h"
#include "tests/support/game_run.h"
#include "tests/support/links.h"
#include "tests/support/temp_folder.h"
#include "tools/verifier/proof.h"

namespace {

namespace fs = std::filesystem;
namespace ws = game::workshop;
using game_run::GameRun;
using game_run::Json;

// The game's own files in its data folder, by their names.
const std::string kRecord = "workshop-proofs.json", kDraft = "workshop-draft.json";

const Json& Ws(GameRun& run, const std::string& dump) {
    return game_run::Component(run.Dump(dump), "Workshop");
}

std::string Status(GameRun& run, const std::string& dump) {
    return Ws(run, dump).value("status", std::string());
}

std::string TextOf(const Json& dump, const std::string& path) {
    const Json* text = game_run::Comp(game_run::Obj(dump, path), "Text");
    return text ? (*text)["text"].get<std::string>() : "(no label at " + path + ")";
}

// One pot on the ground: a level every prover proves.
ws::Layout OnePot(float x = 4) {
    ws::Layout l;
    l.pieces = {ws::MakePiece(ws::PieceKind::Pot, {x, -3.55f})};
    return l;
}

void WriteLevel(const fs::path& data, const std::string& name, const Json& file) {
    fs::create_directories(data / "levels");
    std::ofstream(data / "levels" / (name + ".json")) << file.dump();
}

// A level file as the game writes it, claiming to be proven as its own code.
Json ClaimingProven(const ws::Layout& l) {
    Json file = ws::LayoutToJson(l);
    file["proof"] = {{"state", "proven"}, {"code", ws::EncodeLevel(l)}};
    return file;
}

void WriteRecord(const fs::path& data, const std::string& text) {
    fs::create_directories(data);
    std::ofstream(data / kRecord) << text;
}

std::string RecordOf(const std::vector<std::string>& codes) {
    return Json{{"format", "plonkaroo-proofs"}, {"version", 1}, {"proven", codes}}.dump();
}

// Open shows "(proven)", My levels says "proven" and Share hands out the
// code only when the record of this machine lists the level's code; what
// the file says of itself counts for nothing.
TEST(WorkshopFiles, OnlyTheRecordOfThisMachineMakesALevelProven) {
    const ws::Layout l = OnePot();
    const std::string code = ws::EncodeLevel(l);
    struct Case {
        const char* name;
        std::string record;  // empty: none
        bool proven;
    } cases[] = {
        {"the file claims it, no record", "", false},
        {"the file claims it, the record lists another level",
         RecordOf({ws::EncodeLevel(OnePot(6))}), false},
        {"the record lists the level", RecordOf({ws::EncodeLevel(OnePot(6)), code}), true},
        {"the record lists a code that differs in its last letter",
         RecordOf({code.substr(0, code.size() - 1) + (code.back() == 'A' ? "B" : "A")}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run("Workshop");
        WriteLevel(run.data(), "Claim", ClaimingProven(l));
        if (!c.record.empty()) WriteRecord(run.data(), c.record);
        int status = run.Play(R"(
frames 2
call Workshop.ShowMyLevels
frames 2
dump @listed
call Workshop.Open "Claim"
frames 1
dump @opened
call Workshop.Share
frames 1
dump @shared
)");
        ASSERT_EQ(status, 0) << run.errors();
        EXPECT_EQ(TextOf(run.Dump("listed"), "MyLevels/Content/List/Rows/Row1/State"),
                  c.proven ? "proven" : "not proven");
        const Json& opened = Ws(run, "opened");
        EXPECT_EQ(opened["proofState"], c.proven ? "proven" : "none");
        EXPECT_EQ(opened["status"], c.proven ? "Opened \"Claim\" (proven)" : "Opened \"Claim\"");
        const Json& shared = Ws(run, "shared");
        if (c.proven) {
            EXPECT_EQ(shared["code"], code);
        } else {
            EXPECT_EQ(shared["code"], "");
            EXPECT_EQ(shared["status"], "Only a proven level can be shared: press Prove first");
        }
    }
}

// A proof made here goes into the record: the level opens proven in a later
// run of this machine, but a copy of its file on another machine does not,
// until it is proven there.
TEST(WorkshopFiles, AProofMadeHereCountsHereAndNowhereElse) {
    verifier::InstallWorkshopProver();
    GameRun here("Workshop");
    int status = here.Play(R"(
frames 2
call Workshop.Place "pot 4 -3.55"
call Workshop.SaveAs "Mine"
call Workshop.Prove
call Workshop.AwaitProof
frames 1
expect Workshop.proofState == "proven"
)");
    ws::SetProverFactory({});
    ASSERT_EQ(status, 0) << here.errors();
    const std::string code = ws::EncodeLevel(OnePot());
    Json record = Json::parse(game_run::ReadAll(here.data() / kRecord));
    EXPECT_EQ(record["proven"], Json::array({code}));

    const std::string open =
        "frames 2\ncall Workshop.Open \"Mine\"\nframes 1\ncall "
        "Workshop.Share\nframes 1\ndump @shared\n";
    // The same data folder again: proven.
    GameRun later("Workshop");
    fs::create_directories(later.data() / "levels");
    fs::copy_file(here.data() / "levels" / "Mine.json", later.data() / "levels" / "Mine.json");
    fs::copy_file(here.data() / kRecord, later.data() / kRecord);
    ASSERT_EQ(later.Play(open), 0) << later.errors();
    EXPECT_EQ(Ws(later, "shared")["code"], code);
    EXPECT_EQ(Ws(later, "shared")["proofState"], "proven");

    // Only the level file, on a machine that never proved it.
    GameRun elsewhere("Workshop");
    fs::create_directories(elsewhere.data() / "levels");
    fs::copy_file(here.data() / "levels" / "Mine.json", elsewhere.data() / "levels" / "Mine.json");
    ASSERT_EQ(elsewhere.Play(open), 0) << elsewhere.errors();
    EXPECT_EQ(Ws(elsewhere, "shared")["code"], "");
    EXPECT_EQ(Ws(elsewhere, "shared")["proofState"], "none");
}

// A record that cannot be used is moved aside untouched and reported, and
// nothing in it counts: a level it might list opens unproven, and the next
// proof starts a fresh record.
TEST(WorkshopFiles, ABrokenRecordIsKeptAsideAndNothingInItCounts) {
    const std::string code = ws::EncodeLevel(OnePot());
    const std::string good = RecordOf({code});
    struct Case {
        const char* name;
        std::string text, says;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 3), "not valid JSON"},
        {"another format",
         Json{{"format", "plonkaroo-level"}, {"version", 1}, {"proven", {code}}}.dump(),
         "\"format\""},
        {"a newer version",
         Json{{"format", "plonkaroo-proofs"}, {"version", 2}, {"proven", {code}}}.dump(),
         "\"version\""},
        {"an entry that is not a code",
         Json{{"format", "plonkaroo-proofs"}, {"version", 1}, {"proven", {code, 7}}}.dump(),
         "not a level code"},
        {"nested far too deep",
         R"({"format":"plonkaroo-proofs","version":1,"proven":[")" + code + R"("],"x":)" +
             std::string(5000, '[') + std::string(5000, ']') + "}",
         "nested deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run("Workshop");
        WriteLevel(run.data(), "Claim", ClaimingProven(OnePot()));
        WriteRecord(run.data(), c.text);
        int status = run.Play(
            "frames 2\ndump @start\ncall Workshop.Open \"Claim\"\nframes 1\n"
            "expect Workshop.proofState == \"none\"\ncall Workshop.Share\nframes 1\n"
            "expect Workshop.code == \"\"\n");
        ASSERT_EQ(status, 0) << run.errors();
        const std::string shown = Status(run, "start");
        EXPECT_NE(shown.find("The record of proofs was unusable"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
        const fs::path aside = run.data() / (kRecord + ".corrupt-1");
        EXPECT_NE(shown.find(aside.string()), std::string::npos) << shown;
        EXPECT_EQ(game_run::ReadAll(aside), c.text) << "kept aside as it was";
        EXPECT_FALSE(fs::exists(run.data() / kRecord));
    }
}

// What a save killed half-way leaves behind (the temporary files of levels,
// of the draft and of the record) is gone once the workshop starts; links
// among them go without their targets, and nothing else is touched.
TEST(WorkshopFiles, TemporariesOfKilledSavesAreSweptWhenTheWorkshopStarts) {
    GameRun run("Workshop");
    TempFolder outside;
    const fs::path levels = run.data() / "levels", victim = outside / "precious.json";
    fs::create_directories(levels);
    std::ofstream(victim) << "precious";
    const std::vector<fs::path> stale = {
        levels / "Hut.json.tmp-a1b2c3",
        levels / "My level 2.json.tmp-zzzzzz",
        levels / "Hut.json.tmp",
        run.data() / "workshop-draft.json.tmp-q9w8e7",
        run.data() / "workshop-draft.json.tmp",
        run.data() / "workshop-proofs.json.tmp-000000",
    };
    for (const auto& p : stale) std::ofstream(p) << "{\"half\":";
    // Where no link can be made, the other six are still swept.
    const bool linked = MakeSymlink(victim, levels / "Link.json.tmp-linkto");
    const std::vector<fs::path> kept = {
        levels / "Hut.json",           levels / "Hut.json.corrupt-1", levels / "notes.txt",
        levels / "Hut.png.tmp-a1b2c3", run.data() / "prefs.json",
    };
    for (const auto& p : kept) std::ofstream(p) << "{}";
    ASSERT_EQ(run.Play("frames 2\nexpect log \"removed " + std::to_string(linked ? 7 : 6) +
                       " temporary file(s)\"\n"),
              0)
        << run.errors();
    for (const auto& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_FALSE(fs::exists(fs::symlink_status(levels / "Link.json.tmp-linkto")));
    EXPECT_EQ(game_run::ReadAll(victim), "precious");
    for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
}

// A level file whose proof (or any other value) nests tens of thousands deep
// is refused as the other data files are, in the list and at Open, and the
// workshop runs on; so is a draft like it.
TEST(WorkshopFiles, ADeeplyNestedLevelFileIsRefusedNotFollowedDown) {
    const int depth = 32700;  // what still fits in a level file's 64 KB
    std::string layout = ws::LayoutToJson(OnePot()).dump();
    layout.pop_back();
    const std::string deep =
        layout + ",\"proof\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    ASSERT_LE(deep.size(), ws::kMaxLayoutFileBytes);
    GameRun run("Workshop");
    fs::create_directories(run.data() / "levels");
    std::ofstream(run.data() / "levels" / "Deep.json") << deep;
    std::ofstream(run.data() / kDraft) << deep;
    int status = run.Play(R"(
frames 2
expect Workshop.pieceCount == 0
call Workshop.ShowMyLevels
frames 2
expect text MyLevels/Content/List/Rows/Row1/State == "unreadable"
call Workshop.Open "Deep"
frames 1
dump @opened
expect Workshop.pieceCount == 0
)");
    ASSERT_EQ(status, 0) << run.errors();
    const std::string shown = Status(run, "opened");
    EXPECT_NE(shown.find("Cannot open: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Deep.json: nested deeper than 64 levels"), std::string::npos) << shown;
}

// levels/ follows the rule of every folder of the game's own: a symbolic
// link there (to anywhere) is neither read nor written through, and each
// operation says why.
TEST(WorkshopFiles, ALevelsFolderThatIsALinkIsNotUsed) {
    GameRun run("Workshop");
    TempFolder outside;
    fs::create_directories(run.data());
    std::ofstream(outside / "Planted.json") << ws::LayoutToJson(OnePot()).dump();
    if (!MakeSymlink(outside.path(), run.data() / "levels")) GTEST_SKIP() << kNoSymlinks;
    std::ofstream(outside / "Old.json.tmp-a1b2c3") << "not ours to sweep";
    int status = run.Play(R"(
frames 2
call Workshop.ShowMyLevels
frames 2
dump @listed
call Workshop.CloseMyLevels
call Workshop.Open "Planted"
frames 1
dump @opened
call Workshop.Place "pot 2 -3.55"
call Workshop.SaveAs "Out"
frames 1
dump @saved
)");
    ASSERT_EQ(status, 0) << run.errors();
    const std::string link = (run.data() / "levels").string() + " is a symbolic link";
    EXPECT_EQ(game_run::Obj(run.Dump("listed"), "MyLevels/Content/List/Rows/Row1"), nullptr);
    EXPECT_NE(TextOf(run.Dump("listed"), "MyLevels/Content/Empty").find(link), std::string::npos)
        << TextOf(run.Dump("listed"), "MyLevels/Content/Empty");
    EXPECT_EQ(Status(run, "opened"), "Cannot open: " + link);
    EXPECT_EQ(Status(run, "saved"), "Not saved: " + link);
    std::vector<std::string> there;
    for (const auto& e : fs::directory_iterator(outside.path()))
        there.push_back(e.path().filename().string());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{"Old.json.tmp-a1b2c3", "Planted.json"}));
}

// My levels makes the rows of one page and reads only their files, however
// many levels there are; Earlier and Later turn the pages, and show only
// where there is a page to go to. A new level's name is the first free one.
TEST(WorkshopFiles, MyLevelsShowsOnePageAtATime) {
    GameRun run("Workshop");
    for (int i = 1; i <= 45; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "L%02d", i);
        WriteLevel(run.data(), name, ws::LayoutToJson(OnePot()));
    }
    int status = run.Play(R"(
frames 2
call Workshop.ShowMyLevels
frames 2
dump @first
expect object MyLevels/Content/Previous inactive
click MyLevels/Content/Next
frames 2
dump @second
call Workshop.NextLevelsPage
frames 2
dump @last
expect object MyLevels/Content/Next inactive
call Workshop.NextLevelsPage
expect Workshop.levelsPage == 3
click MyLevels/Content/Previous
frames 2
expect Workshop.levelsPage == 2
call Workshop.CloseMyLevels
call Workshop.Place "pot 2 -3.55"
call Workshop.Save
expect Workshop.levelName == "Level 1"
)");
    ASSERT_EQ(status, 0) << run.errors();
    struct Page {
        const char* dump;
        int first, last;
        const char* says;
        bool earlier, later;
    } pages[] = {
        {"first", 1, 20, "Levels 1 to 20 of 45", false, true},
        {"second", 21, 40, "Levels 21 to 40 of 45", true, true},
        {"last", 41, 45, "Levels 41 to 45 of 45", true, false},
    };
    const std::string rows = "MyLevels/Content/List/Rows";
    for (const Page& p : pages) {
        SCOPED_TRACE(p.dump);
        const Json& dump = run.Dump(p.dump);
        std::vector<std::string> want;
        for (int i = p.first; i <= p.last; ++i) want.push_back("Row" + std::to_string(i));
        EXPECT_EQ(game_run::ChildNames(game_run::Obj(dump, rows)), want);
        char first[8];
        std::snprintf(first, sizeof first, "L%02d", p.first);
        EXPECT_EQ(TextOf(dump, rows + "/Row" + std::to_string(p.first) + "/Name"), first);
        EXPECT_EQ(TextOf(dump, "MyLevels/Content/Page"), p.says);
        EXPECT_EQ(game_run::Active(game_run::Obj(dump, "MyLevels/Content/Previous")), p.earlier);
        EXPECT_EQ(game_run::Active(game_run::Obj(dump, "MyLevels/Content/Next")), p.later);
        EXPECT_EQ(game_run::Component(dump, "Workshop")["levelsSaved"], 45);
    }
}

// Save and Import name a new level with the lowest "Level N" not yet
// saved, among hundreds.
TEST(WorkshopFiles, ANewLevelTakesTheFirstFreeName) {
    GameRun run("Workshop");
    for (int i = 1; i <= 300; ++i)
        if (i != 123)
            WriteLevel(run.data(), "Level " + std::to_string(i), ws::LayoutToJson(OnePot()));
    WriteLevel(run.data(), "Level 0123", ws::LayoutToJson(OnePot()));
    int status = run.Play(
        "frames 2\ncall Workshop.Place \"pot 2 -3.55\"\ncall Workshop.Save\n"
        "expect Workshop.levelName == \"Level 123\"\n"
        "call Workshop.Import \"" +
        ws::EncodeLevel(OnePot(6)) + "\"\nexpect Workshop.levelName == \"Level 301\"\n");
    ASSERT_EQ(status, 0) << run.errors();
    EXPECT_TRUE(fs::exists(run.data() / "levels" / "Level 301.json"));
}

}  // namespace
