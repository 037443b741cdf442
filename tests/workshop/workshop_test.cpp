// The workshop: its layouts, their share codes and files, and the scene
// driven headless by scripts as a player drives it, proofs included.
#include "game/workshop/workshop.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/workshop/layout.h"
#include "game/workshop/share_code.h"
#include "tests/support/env.h"
#include "tests/support/game_run.h"
#include "tools/verifier/grid.h"
#include "tools/verifier/proof.h"
#include "tools/verifier/trial_folder.h"

namespace {

namespace fs = std::filesystem;
namespace ws = game::workshop;
using game_run::GameRun;
using game_run::Json;

// A valid layout with each kind of piece these tests use, so that a kind lost on the way through a
// code or a file shows up. Two pieces also get a turn and a side of their own.
ws::Layout Campaignish() {
    ws::Layout l;
    l.balls = 3;
    l.pieces = {ws::MakePiece(ws::PieceKind::Pot, {0.5f, -3.55f}),
                ws::MakePiece(ws::PieceKind::RingPot, {4.5f, 2.5f}),
                ws::MakePiece(ws::PieceKind::Pot, {7.5f, -1.5f}),
                ws::MakePiece(ws::PieceKind::Plank, {7.5f, -2.1f}),
                ws::MakePiece(ws::PieceKind::Brick, {3.0f, -1.0f}),
                ws::MakePiece(ws::PieceKind::Wall, {6.0f, -3.0f}),
                ws::MakePiece(ws::PieceKind::Edge, {-2.0f, 4.5f})};
    // These indices count from 0 in the list above: 5 is the wall and 4 the brick. Reordering the
    // list would change other pieces.
    l.pieces[5].turn = 3;
    l.pieces[4].left = false;
    return l;
}

TEST(WorkshopCode, ALayoutGoesThroughItsCodeUnchangedAndTheCodeIsShort) {
    ws::Layout l = Campaignish();
    ASSERT_FALSE(ws::LayoutProblem(l)) << *ws::LayoutProblem(l);
    std::string code = ws::EncodeLevel(l);
    EXPECT_TRUE(code.starts_with("PLK1-"));
    EXPECT_LT(code.size(), 120u);
    std::string why;
    auto back = ws::DecodeLevel(code, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, l);
    // Pasted with blanks, breaks and in lower case, it still reads.
    std::string pasted = " " + code.substr(0, 9) + "\n" + code.substr(9) + " ";
    for (char& c : pasted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto again = ws::DecodeLevel(ws::NormaliseCode(pasted), &why);
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(*again, l);
    // Grouped by dashes as codes are often written (and mixed with blanks).
    std::string grouped = code.substr(0, 5);
    for (std::size_t i = 5; i < code.size(); i += 4)
        grouped += (i > 5 ? (i % 8 == 1 ? " - " : "-") : "") + code.substr(i, 4);
    auto dashed = ws::DecodeLevel(ws::NormaliseCode(grouped), &why);
    ASSERT_TRUE(dashed) << grouped << ": " << why;
    EXPECT_EQ(*dashed, l);
    EXPECT_EQ(ws::NormaliseCode(grouped), code);
    // A level with no pieces yet goes through too.
    ws::Layout empty;
    auto none = ws::DecodeLevel(ws::EncodeLevel(empty), &why);
    ASSERT_TRUE(none) << why;
    EXPECT_EQ(*none, empty);
    // The most a level can hold still fits the limit.
    ws::Layout big;
    for (int i = 0; i < ws::kMaxPieces; ++i) {
        ws::Piece p = ws::MakePiece(ws::PieceKind::Edge, {0, 0});
        p.w = 354;
        big.pieces.push_back(p);
    }
    EXPECT_LE(ws::EncodeLevel(big).size(), ws::kMaxCodeLength);
}

TEST(WorkshopCode, HostileCodesAreRefusedWithAReason) {
    std::string good = ws::EncodeLevel(Campaignish());
    std::string flipped = good;
    // Position 10 lies behind the five characters of the prefix, so the header still reads and the
    // damage is left to the checksum. Choosing between A and B makes sure the character really
    // changes.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    // Each code is spoiled in one way and must be refused for that reason. substr(5) drops
    // "PLK1-", so the third and fourth cases have a good body behind a wrong header.
    struct Case {
        std::string code, says;
    } cases[] = {
        {"", "empty"},
        {"hello", "not a level code"},
        {"PLK2-" + good.substr(5), "newer version"},
        {"PLK-" + good.substr(5), "not a level code"},
        {good.substr(0, good.size() - 3), "damaged or cut short"},
        {flipped, "checksum"},
        {good + "0", "damaged"},
        {good.substr(0, 12) + "I" + good.substr(13), "character"},
        {good + std::string(700, 'A'), "too long"},
        {"PLK1-0000000000", "damaged"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(ws::DecodeLevel(c.code, &why)) << c.code;
        // The reason is checked as well as the refusal, since a code refused on the wrong ground
        // would tell the player the wrong thing.
        EXPECT_NE(why.find(c.says), std::string::npos) << c.code << ": " << why;
    }
}

TEST(WorkshopLayout, PlacesWhereAPieceCannotStandAreNamed) {
    // The messages count pieces from 1 while the check takes an index from 0, so "piece 1 (pot)"
    // is the pot at index 0.
    struct Case {
        ws::PieceKind kind;
        eng::Vec2 at;
        std::string says;  // empty: fine
    } cases[] = {
        {ws::PieceKind::Pot, {4, -3.55f}, ""},
        {ws::PieceKind::Pot, {9.5f, 0}, "outside the field"},
        {ws::PieceKind::Pot, {0, -3.9f}, "outside the field"},
        {ws::PieceKind::Wall, {-6, -2}, "slingshot"},
        {ws::PieceKind::Pot, {0.3f, -3.55f}, "overlaps piece 1 (pot)"},
        {ws::PieceKind::RingPot, {1.0f, -2.5f}, "overlaps piece 1 (pot)"},
        {ws::PieceKind::Plank, {0, -2.95f}, ""},  // the pot stands on it
    };
    for (const auto& c : cases) {
        // A fresh layout for each case: the pot at x 0 comes first, as something to overlap, and
        // the piece in question is index 1. Only that one is asked about.
        ws::Layout l;
        l.pieces.push_back(ws::MakePiece(ws::PieceKind::Pot, {0, -3.55f}));
        l.pieces.push_back(ws::MakePiece(c.kind, c.at));
        auto why = ws::PlacementProblem(l, 1);
        // The dereference in the message runs only when there is an unexpected problem, so an
        // empty answer is not read.
        if (c.says.empty())
            EXPECT_FALSE(why) << *why;
        else
            EXPECT_TRUE(why && why->find(c.says) != std::string::npos)
                << c.says << ": " << why.value_or("fine");
    }
}

TEST(WorkshopLayout, HostileFilesAreRefusedWithAReason) {
    std::string many = R"({"format":"plonkaroo-level","version":1,"balls":3,"pieces":[)";
    // Two hundred pots on one spot break two rules, the count and the overlap. The file is
    // expected to be refused for the count. The comma goes before each pot but the first.
    for (int i = 0; i < 200; ++i)
        many += std::string(i ? "," : "") + R"({"kind":"pot","x":0,"y":0})";
    many += "]}";
    // The cases go from broken text, through a wrong header and wrong types, to values out of
    // range and pieces that overlap. 1e308 is a valid JSON number but far beyond a float. The
    // 70000 blanks are no JSON either, yet must be refused for their size.
    struct Case {
        std::string text, says;
    } cases[] = {
        {"", "not valid JSON"},
        {"[1,2", "not valid JSON"},
        {R"({"format":"plonkaroo-level","version":2,"balls":3,"pieces":[]})", "newer version"},
        {R"({"format":"other","version":1})", "not a level"},
        {R"({"format":["plonkaroo-level"],"version":1,"balls":3,"pieces":[]})", "not a level"},
        {R"({"format":"plonkaroo-level","version":1,"balls":3,"pieces":[{"kind":7,"x":0,"y":0}]})",
         "'kind'"},
        {R"({"format":"plonkaroo-level","version":1,"balls":0,"pieces":[]})", "'balls' is 0"},
        {R"({"format":"plonkaroo-level","version":1,"balls":3,"pieces":[{"kind":"pot","x":1e308,"y":0}]})",
         "'x' is"},
        {R"({"format":"plonkaroo-level","version":1,"balls":3,"pieces":[{"kind":"pot","x":"a","y":0}]})",
         "not a number"},
        {R"({"format":"plonkaroo-level","version":1,"balls":3,"pieces":[{"kind":"cannon","x":0,"y":0}]})",
         "'kind'"},
        {R"({"format":"plonkaroo-level","version":1,"balls":3,"pieces":[{"kind":"pot","x":0,"y":0},{"kind":"pot","x":0.1,"y":0}]})",
         "overlaps"},
        {R"({"format":"plonkaroo-level","version":1,"balls":3,"pieces":[{"kind":"wall","x":0,"y":0,"w":0.8,"h":2,"angle":7}]})",
         "multiple of 15"},
        {many, "at most 40"},
        {std::string(70000, ' '), "too large"},
    };
    for (const auto& c : cases) {
        std::string why;
        // Cutting the text to 80 characters keeps the large cases from flooding the output;
        // shorter texts are shown whole.
        EXPECT_FALSE(ws::ParseLayoutText(c.text, &why)) << c.text.substr(0, 80);
        EXPECT_NE(why.find(c.says), std::string::npos) << c.text.substr(0, 80) << ": " << why;
    }
    std::string why;
    // The layout goes through real text, not just a JSON object, so the writing and reading of its
    // numbers is covered too.
    auto l = ws::ParseLayoutText(ws::LayoutToJson(Campaignish()).dump(), &why);
    ASSERT_TRUE(l) << why;
    EXPECT_EQ(*l, Campaignish());
}

class WorkshopScene : public ::testing::Test {
  protected:
    // The workshop gets its prover through a factory, which must be in place before a script calls
    // Workshop.Prove. TearDown puts an empty one back, so no later test inherits it.
    void SetUp() override { verifier::InstallWorkshopProver(); }
    void TearDown() override { ws::SetProverFactory({}); }

    // The state of the Workshop component in the dump that a script wrote under this name with
    // "dump @name".
    static const Json& Ws(GameRun& run, const std::string& dump) {
        return game_run::Component(run.Dump(dump), "Workshop");
    }
};

// A level made with the workshop's own operations, saved, reloaded,
// proven, shared, imported in a fresh data folder and proven there.
TEST_F(WorkshopScene, ALevelMadeHereIsSavedProvenSharedAndImportedElsewhere) {
    // Three runs follow, each with a data folder of its own. The level passes from the first to
    // the second as a file and from the second to the third as a code only.
    GameRun maker("Workshop");
    // The first pot is dragged from the palette into the field by the
    // pointer; the rest by the toolbar's operations.
    int status = maker.Play(R"(
frames 2
press 52 46
frames 1
move 300 300
frames 1
move 800 600
frames 2
release
frames 2
dump @placed
call Workshop.Place "wall 5 -2.5"
call Workshop.Place "pot 7.5 -3.55"
call Workshop.Select 1
call Workshop.Move "1 -3.55"
call Workshop.Select 2
call Workshop.Turn 2
call Workshop.Select 3
call Workshop.Remove
call Workshop.Undo
call Workshop.Redo
call Workshop.Place "wall -6 -2"
call Workshop.SetBalls 4
call Workshop.SetBalls 2
frames 1
expect Workshop.pieceCount == 2
expect Workshop.balls == 2
expect Workshop.refusals == 1
call Workshop.SaveAs "Hut"
dump @saved
)");
    ASSERT_EQ(status, 0) << maker.errors();
    const Json& placed = Ws(maker, "placed");
    // This dump was taken right after the drag, before any call, so the one piece can only come
    // from the pointer.
    EXPECT_EQ(placed["pieceCount"], 1);
    const Json& saved = Ws(maker, "saved");
    EXPECT_EQ(saved["levelName"], "Hut");
    // Three placings, a move, a turn, a removal and two changes of the balls make eight. Selecting
    // adds no step, nor does the refused wall, and Undo followed by Redo leaves the count as it
    // was.
    EXPECT_EQ(saved["undoSteps"], 8);
    ASSERT_TRUE(fs::exists(maker.data() / "levels" / "Hut.json"));

    // A second run in the same data folder: the saved level comes back.
    std::string why, provenCode;
    ws::Layout before;
    {
        std::ifstream in(maker.data() / "levels" / "Hut.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        auto l = ws::ParseLayoutText(text, &why);
        ASSERT_TRUE(l) << why;
        // Kept to compare with what arrives in the friend's folder at the end.
        before = *l;
    }
    EXPECT_EQ(before.balls, 2);
    EXPECT_EQ(before.pieces.size(), 2u);
    // Index 1 is the wall, which the script selected as piece 2 and turned.
    EXPECT_EQ(before.pieces[1].turn, 2);

    GameRun again("Workshop");
    fs::create_directories(again.data() / "levels");
    // This run does not see the maker's folder, so the file is copied before the script opens it
    // by name.
    fs::copy_file(maker.data() / "levels" / "Hut.json", again.data() / "levels" / "Hut.json");
    // The proof runs alongside the frames: two frames after Prove it is still "running".
    // AwaitProof waits for it to end, and one more frame passes before the result is read.
    status = again.Play(R"(
frames 2
call Workshop.Open "Hut"
call Workshop.Prove
frames 2
expect Workshop.proofState == "running"
call Workshop.AwaitProof
frames 1
expect Workshop.proofState == "proven"
dump @proven
call Workshop.Share
frames 1
dump @shared
)");
    ASSERT_EQ(status, 0) << again.errors();
    const Json& shared = Ws(again, "shared");
    // The conversion throws if the code is not a string, so a missing code ends the test here.
    std::string code = shared["code"];
    ASSERT_TRUE(code.starts_with("PLK1-")) << shared.dump();
    const Json& proven = Ws(again, "proven");
    EXPECT_NE(proven["status"].get<std::string>().find(
                  "Proven: winnable in every order, no ball can come to rest"),
              std::string::npos)
        << proven["status"];

    GameRun friendRun("Workshop");
    // Only the code is handed over, and it brings no proof along: the state is "none" after the
    // import, and the level has to be proven again in this run.
    status = friendRun.Play("frames 2\ncall Workshop.Import \"" + code +
                            "\"\nframes 1\nexpect Workshop.proofState == \"none\"\n"
                            "call Workshop.Prove\ncall Workshop.AwaitProof\nframes 1\n"
                            "expect Workshop.proofState == \"proven\"\ncall Workshop.Save\n"
                            "frames 1\ndump @imported\n");
    ASSERT_EQ(status, 0) << friendRun.errors();
    const Json& imported = Ws(friendRun, "imported");
    // The script saves without giving a name, so the name is taken from the dump to find the file.
    std::string name = imported["levelName"];
    std::string text = game_run::ReadAll(friendRun.data() / "levels" / (name + ".json"));
    auto got = ws::ParseLayoutText(text, &why);
    ASSERT_TRUE(got) << why;
    // The layout must survive the file, the code and the second save without a change.
    EXPECT_EQ(*got, before);
    // The save after the proof must also put the proof's state into the file.
    EXPECT_NE(text.find("\"proven\""), std::string::npos);
}

// Turns are counted round the circle, however many steps a script asks for.
TEST_F(WorkshopScene, AnyNumberOfTurnStepsEndsOnTheCircle) {
    struct Case {
        std::string steps, says;
    } cases[] = {
        {"1", "Plank turned to 15 degrees"},
        {"2147483647", "Plank turned to 120 degrees"},  // 7 steps past whole turns
        {"-2147483648", "Plank turned to 0 degrees"},   // 8 back
        {"-1", "Plank turned to 345 degrees"},
        {"2147483647", "Plank turned to 90 degrees"},
        {"25", "Plank turned to 105 degrees"},
    };
    std::string script = "frames 2\ncall Workshop.Place \"plank 2 1\"\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        script += "call Workshop.Turn " + cases[i].steps + "\nframes 1\ndump @turn" +
                  std::to_string(i) + "\n";
    GameRun run("Workshop");
    ASSERT_EQ(run.Play(script), 0) << run.errors();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].steps);
        EXPECT_EQ(Ws(run, "turn" + std::to_string(i))["status"], cases[i].says);
    }
}

TEST_F(WorkshopScene, FaultsOfAProofAreShownOnTheLayout) {
    struct Case {
        std::string pieces, says;
    } cases[] = {
        // Two pots, one ball: the prover says so before it throws.
        {"call Workshop.Place \"pot 2 -3.55\"\ncall Workshop.Place \"pot 6 -3.55\"\n"
         "call Workshop.SetBalls 1\n",
         "Not proven"},
        // Two pots under a low roof: the far one cannot be reached first.
        {"call Workshop.Place \"pot 4 -3.55\"\ncall Workshop.Place \"pot 4.9 -3.55\"\n"
         "call Workshop.Place \"plank 4.5 -2.6\"\ncall Workshop.Resize \"3 0.4\"\n",
         "Cannot be won in the order"},
    };
    for (const auto& c : cases) {
        GameRun run("Workshop");
        int status = run.Play("frames 2\n" + c.pieces +
                              "call Workshop.Prove\ncall Workshop.AwaitProof\nframes 1\n"
                              "expect Workshop.proofState == \"failed\"\ndump @proved\n");
        ASSERT_EQ(status, 0) << run.errors();
        std::string shown = Ws(run, "proved")["status"];
        EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
    }
}

// Blocks turned over once held a ball for ever: the strip that ends a
// ball's turn sat on the block's own top, underneath once turned. Each
// throw here rested in the game, and the proof said "Proven" (the cup) or
// marked it (the valley). Now the strips lie on the faces that look up:
// the throw ends its turn, the proof says "Proven", and the fine grid of
// throws finds no ball at rest.
struct TurnedOverCase {
    const char* what;
    const char* pieces;  // the workshop's operations that build it
    float angle, pull;   // the throw that used to rest
};

TEST_F(WorkshopScene, BlocksTurnedOverHoldNoBall) {
    const TurnedOverCase cases[] = {
        {"a cup whose floor is a plank turned half round",
         "call Workshop.Import \"PLK1-221044RHT60M0HHM1J81GG0D6WJ0C400C1HMWE8\"\n", 81, 1.19f},
        {"a valley of two planks turned over",
         "call Workshop.Place \"pot 0 -3.55\"\ncall Workshop.Place \"plank 1.6 0.5\"\n"
         "call Workshop.Turn 11\ncall Workshop.Place \"plank 3.75 0.5\"\ncall Workshop.Turn 13\n",
         50, 1.08f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun run("Workshop");
        int status = run.Play(std::string("frames 2\n") + c.pieces +
                              "call Workshop.SaveAs \"Turned\"\ncall Workshop.Prove\n"
                              "call Workshop.AwaitProof\nframes 1\ndump @proved\n");
        ASSERT_EQ(status, 0) << run.errors();
        std::string shown = Ws(run, "proved")["status"];
        EXPECT_NE(shown.find("Proven"), std::string::npos) << shown;
        std::string why;
        auto layout =
            ws::ParseLayoutText(game_run::ReadAll(run.data() / "levels" / "Turned.json"), &why);
        ASSERT_TRUE(layout) << why;
        verifier::LevelSource source = verifier::WorkshopSource(*layout);

        // The very throw, in the level scene.
        verifier::GridSpec one;
        one.angleFrom = one.angleTo = c.angle;
        one.pulls = {c.pull};
        one.threads = 0;
        auto thrown = verifier::PlayGrid(source, {verifier::GridState{}}, one);
        ASSERT_EQ(thrown.size(), 1u);
        EXPECT_NE(thrown[0].result.kind, verifier::ThrowResult::Kind::NoThrow);
        EXPECT_NE(thrown[0].result.kind, verifier::ThrowResult::Kind::Hang)
            << "rests at " << thrown[0].result.restAt.x << ", " << thrown[0].result.restAt.y;

        // The proof's second look over the whole reach.
        auto reports = verifier::Verify({source}, verifier::WorkshopProofOptions(4));
        ASSERT_EQ(reports.size(), 1u);
        ASSERT_TRUE(reports[0].passed());
        verifier::GridSpec grid;
        grid.threads = 4;
        verifier::ProofCheck check = verifier::CheckProof(reports[0], grid);
        EXPECT_GE(check.throws, 270);
        EXPECT_EQ(check.rests, 0);
        for (const auto& f : check.faults) ADD_FAILURE() << f;
    }
}

// What a proof says of a resting ball names the throw as a player makes it.
TEST(WorkshopProof, AResultLineNamesTheFirstFault) {
    struct Case {
        ws::ProofFault::Kind kind;
        float angle, pull;
        const char* text;
        const char* says;
    } cases[] = {
        {ws::ProofFault::Kind::Rest, 80.6f, 1.176f, "",
         "A throw at 81 degrees, pull 1.18, leaves a ball resting (marked)"},
        {ws::ProofFault::Kind::Rest, 15, 1.02f, "", "A throw at 15 degrees, pull 1.02,"},
        {ws::ProofFault::Kind::Other, 0, 0, "cannot make temporary files (/nowhere: gone)",
         "Not proven: cannot make temporary files (/nowhere: gone)"},
    };
    for (const auto& c : cases) {
        ws::ProofResult r;
        ws::ProofFault f;
        f.kind = c.kind;
        f.angle = c.angle;
        f.pull = c.pull;
        f.text = c.text;
        r.faults.push_back(f);
        EXPECT_NE(ws::ResultLine(r).find(c.says), std::string::npos) << ws::ResultLine(r);
    }
}

// The proof's files: none at names another user can guess or reach, none
// left behind, and a proof without a temporary folder says so and the game
// goes on.
class ProofTempFiles : public WorkshopScene {
  protected:
    void SetUp() override {
        WorkshopScene::SetUp();
#ifdef _WIN32
        GTEST_SKIP() << "Windows names its temporary folder in TMP and TEMP, not TMPDIR";
#endif
        if (const char* t = std::getenv("TMPDIR")) saved_ = t;
    }
    void TearDown() override {
        if (saved_)
            SetEnv("TMPDIR", saved_->c_str());
        else
            UnsetEnv("TMPDIR");
        WorkshopScene::TearDown();
    }
    static std::vector<std::string> Ours(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            if (n.starts_with("plonk_verify.") || n.starts_with("plonk_proof.")) out.push_back(n);
        }
        return out;
    }
    std::optional<std::string> saved_;
};

const char* const kCup = "PLK1-221044RHT60M0HHM1J81GG0D6WJ0C400C1HMWE8";

ws::ProofResult ProveCode(const std::string& code) {
    std::string why;
    auto l = ws::DecodeLevel(ws::NormaliseCode(code), &why);
    EXPECT_TRUE(l) << why;
    auto prover = ws::MakeProver();
    EXPECT_TRUE(prover);
    if (!l || !prover) return {};
    prover->Start(*l);
    std::optional<ws::ProofResult> r;
    while (!(r = prover->Poll())) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return *r;
}

TEST_F(ProofTempFiles, NoTemporaryFolderMeansNotProvenAndTheGameGoesOn) {
    TempFolder base;
    std::ofstream(base / "a-file") << "x";
    fs::create_directories(base / "read-only");
    fs::permissions(base / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* what;
        fs::path tmpdir;
        const char* reason;
    } cases[] = {
        {"missing", base / "missing", "No such file or directory"},
        {"a file", base / "a-file", "Not a directory"},
        {"not writable", base / "read-only", "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The superuser writes anywhere: a folder without write permission
        // stops no one then.
        if (std::string(c.what) == "not writable" && IsSuperuser()) continue;
        GameRun run("Workshop");
        SetEnv("TMPDIR", c.tmpdir.string().c_str());
        ws::ProofResult r = ProveCode(kCup);
        std::string line = ws::ResultLine(r);
        EXPECT_FALSE(r.proven);
        EXPECT_TRUE(line.starts_with("Not proven: cannot make temporary files (" +
                                     c.tmpdir.string() + ": " + c.reason + ")"))
            << line;
        // As the player meets it: Prove in the workshop, and the scene runs on.
        int status = run.Play(std::string("frames 2\ncall Workshop.Import \"") + kCup +
                              "\"\ncall Workshop.Prove\ncall Workshop.AwaitProof\nframes 1\n"
                              "expect Workshop.proofState == \"failed\"\ndump @proved\n"
                              "call Workshop.Place \"pot 6 -3.55\"\nframes 2\n"
                              "expect Workshop.pieceCount == 5\n");
        UnsetEnv("TMPDIR");
        ASSERT_EQ(status, 0) << run.errors();
        std::string shown = Ws(run, "proved")["status"];
        EXPECT_NE(shown.find("Not proven: cannot make temporary files ("), std::string::npos)
            << shown;
    }
}

TEST_F(ProofTempFiles, PlantedNamesAreNeitherFollowedNorProvenAndNothingIsLeft) {
    TempFolder base, elsewhere;
    const std::string pid = std::to_string(::getpid());
    // What another user of the machine could plant at names the prover
    // once used: links to a file of the player's, and to a folder.
    std::ofstream(elsewhere / "precious.txt") << "keep me";
    for (int n = 0; n < 40; ++n)
        fs::create_symlink(elsewhere / "precious.txt",
                           base / ("plonk_proof." + pid + "." + std::to_string(n) + ".json"));
    fs::create_directory_symlink(elsewhere.path(), base / ("plonk_verify." + pid));
    SetEnv("TMPDIR", base.path().string().c_str());
    ws::ProofResult r = ProveCode(kCup);
    UnsetEnv("TMPDIR");
    EXPECT_TRUE(r.proven) << ws::ResultLine(r);
    EXPECT_EQ(game_run::ReadAll(elsewhere / "precious.txt"), "keep me");
    std::vector<std::string> inside;
    for (const auto& e : fs::directory_iterator(elsewhere.path()))
        inside.push_back(e.path().filename().string());
    EXPECT_EQ(inside, std::vector<std::string>{"precious.txt"});
    // Nothing of this proof's own is left: only what was planted.
    EXPECT_EQ(Ours(base.path()).size(), 41u);
}

TEST_F(ProofTempFiles, StaleFoldersOfOursAreClearedAndNothingElse) {
    TempFolder base, elsewhere;
    const std::string dead = "2147483000";  // past any process number handed out
    fs::create_directories(base / ("plonk_verify." + dead + ".Ab12Cd") / "data0");
    fs::create_directories(base / ("plonk_verify." + dead));
    std::ofstream(base / ("plonk_proof." + dead + ".3.json")) << "{}";
    // Kept: a live process's (process 1 always runs), a link, other names.
    fs::create_directories(base / "plonk_verify.1.Zz9Yy8");
    fs::create_directory_symlink(elsewhere.path(), base / ("plonk_verify." + dead + ".link"));
    fs::create_directories(base / "plonk_verifyX.5");
    std::ofstream(base / "plonk_proof.notes.json") << "{}";
    EXPECT_EQ(verifier::SweepStaleTemp(base.path()), 3);
    std::vector<std::string> left = Ours(base.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"plonk_proof.notes.json", "plonk_verify.1.Zz9Yy8",
                                              "plonk_verify." + dead + ".link"}));
    EXPECT_TRUE(fs::exists(base / "plonk_verifyX.5"));
    EXPECT_TRUE(fs::exists(elsewhere.path()));
    // A proof's own folder goes when it ends.
    SetEnv("TMPDIR", base.path().string().c_str());
    {
        std::string why;
        auto folder = verifier::TrialFolder::Acquire(&why);
        ASSERT_TRUE(folder) << why;
        EXPECT_EQ(folder->path().parent_path(), base.path());
        EXPECT_EQ(fs::status(folder->path()).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_TRUE(folder->path().filename().string().starts_with(
            "plonk_verify." + std::to_string(::getpid()) + "."));
        ws::ProofResult r = ProveCode(kCup);
        EXPECT_TRUE(r.proven) << ws::ResultLine(r);
        EXPECT_TRUE(fs::exists(folder->path()));
    }
    UnsetEnv("TMPDIR");
    EXPECT_EQ(Ours(base.path()).size(), 3u);
}

// The desktop's keys: Delete removes the selected piece, Ctrl+Z undoes,
// Ctrl+Y and Ctrl+Shift+Z redo.
TEST_F(WorkshopScene, DeleteAndTheUndoKeysEditTheLayout) {
    GameRun run("Workshop");
    // The frame after the release lets the game take in the key before the next line checks the
    // result.
    auto press = [](const std::string& key) {
        return "key " + key + " down\nkey " + key + " up\nframes 1\n";
    };
    // These pass no frame themselves. Ctrl stays down over the presses between them, whose own
    // frames see it held.
    const std::string ctrl = "key \"Left Ctrl\" down\n", noCtrl = "key \"Left Ctrl\" up\n";
    // The count goes 2, then 1 after Delete, and stays 1 on a second Delete, as the selected piece
    // is gone. Ctrl+Z gives 2, Ctrl+Y 1, Ctrl+Z 2 and Ctrl+Shift+Z 1. The last z comes without
    // Ctrl; if it undid anything, the count would be 2 again.
    std::string s =
        "frames 2\ncall Workshop.Place \"wall 5 -2.5\"\n"
        "call Workshop.Place \"pot 7.5 -3.55\"\nexpect Workshop.pieceCount == 2\n"
        "call Workshop.Select 1\n" +
        press("Delete") + "expect Workshop.pieceCount == 1\n" + press("Delete") +
        "expect Workshop.pieceCount == 1\n" + ctrl + press("z") + noCtrl +
        "expect Workshop.pieceCount == 2\n" + ctrl + press("y") + noCtrl +
        "expect Workshop.pieceCount == 1\n" + ctrl + press("z") +
        "expect Workshop.pieceCount == 2\nkey Shift down\n" + press("z") + "key Shift up\n" +
        noCtrl + "expect Workshop.pieceCount == 1\n" +
        // Without Ctrl the letters do nothing to the history.
        press("z") + "expect Workshop.pieceCount == 1\n";
    EXPECT_EQ(run.Play(s), 0) << run.errors();
}

// A level's name is its file's: names that Windows opens as a device (the
// console, the null device, a serial port) are refused on every system, so
// a level saved anywhere can be saved on Windows too; names that only look
// like one are kept.
TEST_F(WorkshopScene, ALevelNamedLikeADeviceIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* name;
        bool saved;
    };
    const Case cases[] = {{"CON", false}, {"nul", false},    {"Com1", false}, {"LPT9", false},
                          {"aux", false}, {"Console", true}, {"COM10", true}, {"Null 2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run("Workshop");
        const std::string name = c.name;
        const std::string script =
            "frames 2\ncall Workshop.Place \"wall 5 -2.5\"\n"
            "call Workshop.SaveAs \"" +
            name + "\"\nframes 1\ndump @after\n";
        ASSERT_EQ(run.Play(script), 0) << run.errors();
        const Json& after = Ws(run, "after");
        std::error_code ec;
        const bool anyFile = !fs::is_empty(run.data() / "levels", ec) && !ec;
        EXPECT_EQ(anyFile, c.saved);
        if (c.saved) {
            EXPECT_EQ(after["levelName"], name);
            EXPECT_TRUE(fs::exists(run.data() / "levels" / (name + ".json")));
        } else {
            EXPECT_NE(after["status"].get<std::string>().find("cannot be a level's name"),
                      std::string::npos)
                << after["status"];
        }
    }
}

// My levels lists every saved level; past the panel's height the list
// scrolls, and walking it by keys brings the last row into view.
TEST_F(WorkshopScene, MyLevelsListsEverySavedLevelAndScrolls) {
    GameRun run("Workshop");
    std::string s = "frames 2\n";
    // Each level is cleared and gets one pot at a different x, from 1 to 9. Save is called without
    // a name and must make a new level each time, or there would be fewer than nine rows.
    for (int i = 1; i <= 9; ++i)
        s += "call Workshop.Clear\ncall Workshop.Place \"pot " + std::to_string(i) +
             " -3.55\"\ncall Workshop.Save\n";
    auto press = [](const char* key) {
        return std::string("key ") + key + " down\nkey " + key + " up\nframes 1\n";
    };
    // The focus starts on Close; up is the last row in sight, and down from
    // there walks the rows below it into view.
    s += "call Workshop.ShowMyLevels\nframes 30\ndump @top\n" + press("Tab") +
         "expect focus \"MyLevels/Content/Close\"\n" + press("Up") + press("Down") + press("Down") +
         press("Down") + "frames 2\ndump @bottom\n" + press("Down") +
         "expect focus \"MyLevels/Content/Close\"\n";
    ASSERT_EQ(run.Play(s), 0) << run.errors();
    const std::string rows = "MyLevels/Content/List/Rows/";
    // All nine rows are looked for in the first dump, before any scrolling: a row out of sight is
    // still in the scene.
    for (int i = 1; i <= 9; ++i)
        EXPECT_NE(game_run::Obj(run.Dump("top"), rows + "Row" + std::to_string(i)), nullptr) << i;
    const Json* first = game_run::Obj(run.Dump("top"), rows + "Row1");
    const Json* moved = game_run::Obj(run.Dump("bottom"), rows + "Row1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(moved, nullptr);
    // y grows upwards here, so a row that has scrolled up has the larger y.
    EXPECT_GT((*moved)["position"][1].get<float>(), (*first)["position"][1].get<float>())
        << "the rows moved up under the view";
    // The focus is on something inside the row, so the path is searched for the row's part only.
    // The closing slash keeps longer row names from matching.
    EXPECT_NE(run.Dump("bottom")["focus"].get<std::string>().find("Rows/Row9/"), std::string::npos)
        << run.Dump("bottom")["focus"];
}

// What a level file says of its own proof, whatever its shape and even when
// it names the level's own code, is no proof: the level opens unproven.
TEST_F(WorkshopScene, WhatALevelFileSaysOfItsProofIsNoProof) {
    ws::Layout l;
    l.pieces = {ws::MakePiece(ws::PieceKind::Pot, {4, -3.55f})};
    const std::string code = ws::EncodeLevel(l);
    struct Case {
        std::string proof, state;
    } cases[] = {
        {R"({"state":"proven","code":")" + code + R"("})", "none"},
        {R"({"state":7,"code":[1]})", "none"},
        {R"("proven")", "none"},
        {R"({"state":"proven","code":"PLK1-0"})", "none"},
    };
    for (const auto& c : cases) {
        GameRun run("Workshop");
        Json file = ws::LayoutToJson(l);
        file["proof"] = Json::parse(c.proof);
        fs::create_directories(run.data() / "levels");
        std::ofstream(run.data() / "levels" / "Odd.json") << file.dump();
        int status = run.Play(
            "frames 2\ncall Workshop.Open \"Odd\"\nframes 1\n"
            "expect Workshop.pieceCount == 1\n"
            "expect Workshop.proofState == \"" +
            c.state + "\"\n");
        EXPECT_EQ(status, 0) << c.proof << ": " << run.errors();
    }
}

TEST_F(WorkshopScene, TryPlaysTheLevelWithoutAStakeAndComesBackUnchanged) {
    GameRun run2("Workshop");
    // The trial is left by "back" and a Yes to the question, and the script waits for the
    // slingshot state first, so that it really leaves a running game. Both pieces must be there
    // afterwards, and pref Vombleton must read 300.
    int status = run2.Play(R"(
frames 2
call Workshop.Place "pot 4 -3.55"
call Workshop.Place "plank 4 0"
call Workshop.Try
wait 2
expect GameManager.CurrentGameState == BirdMovingToSlingshot
back
frames 2
click Confirmation/Content/Image/Yes
frames 3
expect Workshop.pieceCount == 2
expect pref Vombleton == 300
)");
    ASSERT_EQ(status, 0) << run2.errors();
}

// The example levels shipped in assets/workshop/examples, made in the
// workshop by the scripts in tools/workshop, are proven, and their files
// say so for exactly their layouts.
TEST_F(WorkshopScene, TheShippedExampleLevelsAreProven) {
    // Counts the files gone through. Without it an empty folder would pass, as the loop would
    // check nothing.
    int checked = 0;
    for (const auto& e :
         fs::directory_iterator(fs::path(PLONK_SOURCE_DIR) / "assets" / "workshop" / "examples")) {
        std::string text = game_run::ReadAll(e.path()), why;
        auto l = ws::ParseLayoutText(text, &why);
        ASSERT_TRUE(l) << e.path() << ": " << why;
        Json j = Json::parse(text);
        // The record must be for this very layout, so moving a piece in a file without proving it
        // again fails here. A file without a record fails too: the lookup then gives null, which
        // equals no code.
        EXPECT_EQ(j["proof"]["code"], ws::EncodeLevel(*l)) << e.path();
        // The proof is made anew from the layout and does not rely on what the file says.
        ws::ProofResult r = verifier::ProveLayout(*l, {.threads = 6});
        // The first fault is added to the message only if there is one, since front() on an empty
        // list is undefined.
        EXPECT_TRUE(r.proven) << e.path() << ": " << ws::ResultLine(r)
                              << (r.faults.empty() ? "" : " " + r.faults.front().text);
        ++checked;
    }
    // Adding or removing an example means changing this number.
    EXPECT_EQ(checked, 10);
}

}  // namespace
