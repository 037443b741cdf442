// The clue verifier on small clues, all but one made to fail one way each
// (data/clues), dealt by the score scene of a copy of the shipped assets.
#include "tools/verifier/clues.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "tests/support/links.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace verifier;

// Each test verifies one clue of this deck. The fixture builds an asset tree whose score scene
// deals these four, reads them back with SceneClues, passes the one wanted to VerifyClues and
// hands its report to the test, which looks for pieces of the fault text. Order matters: a clue's
// place, counted from 1, is its number in the messages, so Walled is "clue 2" and Shelf "clue 4".
const char* const kDeck[] = {"TestClues/Solvable", "TestClues/Walled", "TestClues/Unmarked",
                             "TestClues/Shelf"};

// The shipped assets with the test clues under templates/TestClues, which
// the score scene deals instead of its own.
class ClueAssets {
  public:
    ClueAssets() {
        const fs::path shipped = fs::path(PLONK_SOURCE_DIR) / "assets";
        const fs::path root = dir_.path();
        // These two are real folders filled entry by entry, so that TestClues can be added and
        // Score.json replaced here and not in the shipped tree.
        fs::create_directories(root / "templates");
        fs::create_directories(root / "scenes");
        LinkOrCopy(shipped / "sprites", root / "sprites");
        LinkOrCopy(shipped / "settings.json", root / "settings.json");
        for (const auto& e : fs::directory_iterator(shipped / "templates"))
            LinkOrCopy(e.path(), root / "templates" / e.path().filename());
        LinkOrCopy(fs::path(PLONK_TEST_DATA) / "clues", root / "templates" / "TestClues");
        // Score.json is left out because the edited scene is written under that name below;
        // through a link, that write would land in the shipped file.
        for (const auto& e : fs::directory_iterator(shipped / "scenes"))
            if (e.path().filename() != "Score.json")
                LinkOrCopy(e.path(), root / "scenes" / e.path().filename());
        std::ifstream in(shipped / "scenes" / "Score.json");
        nlohmann::json scene = nlohmann::json::parse(in);
        for (auto& o : scene["objects"])
            for (auto& c : o["components"])
                if (c["type"] == "ScoringGame") c["DifferentClue"] = kDeck;
        // The stream is a temporary, closed at the end of this statement, so the scene is complete
        // on disk before a test reads it.
        std::ofstream(root / "scenes" / "Score.json") << scene.dump(1);
    }
    const fs::path& path() const { return dir_.path(); }

  private:
    TempFolder dir_;
};

class ClueVerifier : public testing::Test {
  protected:
    void SetUp() override { eng::Log::SetEcho(false); }
    void TearDown() override { eng::Log::SetEcho(true); }

    ClueReport Verify(const std::string& name, bool hangCheck = false) {
        ClueOptions o;
        o.threads = 0;
        o.forgiveness = false;
        o.hangCheck = hangCheck;
        // The Shelf test expects this number in its fault text, ") after 8 s"; change both
        // together.
        o.hangSeconds = 8;
        o.assetRoot = assets_.path();
        std::vector<ClueSource> deck = SceneClues(assets_.path());
        // EXPECT and not ASSERT, here and below: a fatal assertion can't be used in a function
        // that returns a value.
        EXPECT_EQ(deck.size(), std::size(kDeck));
        std::vector<ClueSource> one;
        // The source is picked from the full deck, not built anew, so it keeps its number there. A
        // name not in the deck leaves the list empty and fails the size check below.
        for (const auto& c : deck)
            if (c.templatePath == "TestClues/" + name) one.push_back(c);
        auto reports = VerifyClues(one, o);
        EXPECT_EQ(reports.size(), 1u);
        return reports.empty() ? ClueReport{} : reports[0];
    }
    static std::string Faults(const ClueReport& r) {
        std::string s;
        for (const auto& f : r.faults) s += f + "\n";
        return s;
    }

    // GoogleTest makes a new fixture for each test, so each gets its own asset tree.
    ClueAssets assets_;
};

TEST_F(ClueVerifier, FindsTheThrowAndItsReplayScoresInTheGame) {
    ClueReport r = Verify("Solvable");
    ASSERT_TRUE(r.passed()) << Faults(r);
    ASSERT_EQ(r.nuts.size(), 1u);
    EXPECT_EQ(r.target, 0);

    TempFolder out;
    // The count is that of the whole deck, 4, though only one report is passed: the scene the
    // replay runs in deals all four.
    auto replays = WriteClueReplays({r}, static_cast<int>(std::size(kDeck)), out.path());
    ASSERT_EQ(replays.size(), 1u);
    std::string why;
    EXPECT_TRUE(RunClueReplay(replays[0], out.path() / "data", assets_.path(), &why)) << why;
}

TEST_F(ClueVerifier, ATargetWalledInByDecoysFailsNamingTheClue) {
    ClueReport r = Verify("Walled");
    // The clue did start, so the failure comes from the search for a throw and not from the setup.
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.solved);
    EXPECT_NE(Faults(r).find("clue 2 (TestClues/Walled): no throw bursts the target without "
                             "touching another coconut first"),
              std::string::npos)
        << Faults(r);
}

TEST_F(ClueVerifier, AClueBuiltWrongIsReported) {
    ClueReport r = Verify("Unmarked");
    std::string f = Faults(r);
    EXPECT_FALSE(r.passed());
    EXPECT_NE(f.find("the target's Clue link is not the clue's root"), std::string::npos) << f;
    EXPECT_NE(f.find("no ClueDetector"), std::string::npos) << f;
}

TEST_F(ClueVerifier, ABallRestingOnAShelfIsAFault) {
    ClueReport r = Verify("Shelf", true);
    EXPECT_FALSE(r.passed());
    // The message is matched in two parts because the numbers between them depend on the throw
    // found.
    EXPECT_NE(Faults(r).find("clue 4 (TestClues/Shelf): a throw from ("), std::string::npos)
        << Faults(r);
    EXPECT_NE(Faults(r).find(") after 8 s"), std::string::npos) << Faults(r);
}

}  // namespace
