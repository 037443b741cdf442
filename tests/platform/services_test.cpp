// Text sharing and remote configuration, in both forms.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/remote_config.h"
#include "engine/platform/share.h"
#include "engine/storage/data_folder.h"
#include "tests/support/temp_folder.h"

namespace {

using eng::Platform;
using eng::RemoteConfig;

// Gives each test its own data folder, a world whose frames it steps by hand, and a count of
// announcements. Platform state, log and folder path are static, so they are set up afresh for
// every test.
class Services : public ::testing::Test {
  protected:
    void SetUp() override {
        Platform::Reset();
        eng::Log::Clear();
        eng::DataFolder::SetPath(dir.path());
    }
    void TearDown() override {
        Platform::Reset();
        // The folder belongs to this fixture, so the static path must not go on pointing to it.
        eng::DataFolder::SetPath({});
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads it. An existing file is replaced.
    void WriteRemote(const std::string& text) { std::ofstream(dir / "remote.json") << text; }
    // Counts the announcements heard by a live owner.
    void Listen(eng::Object& owner) {
        // The subscription is tied to the owner's id, which is how it falls silent once the owner
        // is destroyed.
        RemoteConfig::Updated().Subscribe({owner.id(), "count"}, [this] { ++heard; });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(1.0 / 60.0);
    }

    TempFolder dir;
    eng::World world;
    int heard = 0;
};

TEST_F(Services, ShareRecordsEachTextAndTheDesktopSaysItSentNothing) {
    Platform::Select("android");
    eng::Share::ShareText("Play it - https://example.com/a b");
    eng::Share::ShareText("again");
    EXPECT_EQ(eng::Share::SharedTexts(),
              (std::vector<std::string>{"Play it - https://example.com/a b", "again"}));
    EXPECT_TRUE(eng::Log::Contains("ShareText Play it - https://example.com/a b"));

    Platform::Reset();
    eng::Log::Clear();
    eng::Share::ShareText("from the desktop");
    // Reset emptied the list, so the one entry is the desktop's text: it is recorded even though
    // nothing is sent.
    EXPECT_EQ(eng::Share::SharedTexts().size(), 1u);
    EXPECT_TRUE(eng::Log::Contains("no share sheet"));
    EXPECT_FALSE(eng::Log::Contains("ShareText"));
}

TEST_F(Services, ShareConnectsOncePerRun) {
    EXPECT_TRUE(eng::Share::Connect());
    EXPECT_FALSE(eng::Share::Connect());
    EXPECT_TRUE(eng::Share::connected());
    // Reset begins a new run, after which the connection is gone.
    Platform::Reset();
    EXPECT_FALSE(eng::Share::connected());
}

TEST_F(Services, DesktopReadsRemoteFileAfterTheFirstFrameAndAnnouncesOnce) {
    WriteRemote(R"({"Version": 1.01, "Other": 3})");
    world.AddSystem<eng::RemoteConfigSystem>(&world);
    eng::Object& menu = world.CreateObject("Menu");
    Listen(menu);
    EXPECT_FLOAT_EQ(RemoteConfig::GetFloat("Version", 1.0f), 1.0f) << "nothing before a frame";
    Frames(1);
    EXPECT_EQ(heard, 0) << "not during the first frame";
    Frames(1);
    // The system delivers on the second frame, which leaves the first for objects to subscribe.
    EXPECT_EQ(heard, 1);
    EXPECT_FLOAT_EQ(RemoteConfig::GetFloat("Version", 1.0f), 1.01f);
    EXPECT_FLOAT_EQ(RemoteConfig::GetFloat("Missing", 7.5f), 7.5f);
    Frames(5);
    EXPECT_EQ(heard, 1) << "announced once";
    // The log does not follow the file's order: Other comes before Version.
    EXPECT_TRUE(eng::Log::Contains("Remote values arrived: Other=3, Version=1.01"));
}

TEST_F(Services, NoRemoteFileNoAnnouncement) {
    world.AddSystem<eng::RemoteConfigSystem>(&world);
    eng::Object& menu = world.CreateObject("Menu");
    Listen(menu);
    Frames(3);
    EXPECT_EQ(heard, 0);
    // Delivery counts as done even without a file; only the announcement is left out.
    EXPECT_TRUE(RemoteConfig::delivered());
    EXPECT_TRUE(RemoteConfig::Values().empty());
}

TEST_F(Services, BadRemoteFilesAreReportedAndLoseNothingElse) {
    struct Case {
        const char* text;
        const char* warning;
        // Depends on the file being an object, not on any value surviving: the last case keeps no
        // value and is still announced. There 1e300 is a valid JSON number but far beyond the
        // range of a float.
        bool announced;
        std::size_t values;
    };
    const Case cases[] = {
        {"{\"Version\": ", "expected an object of numbers", false, 0},
        {"[1.2]", "expected an object of numbers", false, 0},
        {R"({"Version": "1.2", "Other": 2})", "key 'Version': not a number; skipped", true, 1},
        {R"({"Version": 1e300})", "key 'Version': not a number; skipped", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Allows another delivery and drops the earlier subscriptions. The owners of earlier
        // rounds are still alive, so without this heard would go above 1.
        Platform::Reset();
        eng::Log::Clear();
        heard = 0;
        WriteRemote(c.text);
        eng::Object& owner = world.CreateObject("Owner");
        Listen(owner);
        // Called directly, so no frames or system are needed.
        RemoteConfig::Deliver();
        EXPECT_TRUE(eng::Log::Contains(c.warning));
        EXPECT_EQ(heard, c.announced ? 1 : 0);
        EXPECT_EQ(RemoteConfig::Values().size(), c.values);
    }
}

TEST_F(Services, PublishWaitsForTheFirstDeliveryThenAnnouncesAtOnce) {
    WriteRemote(R"({"Version": 2.0, "Other": 1})");
    eng::Object& menu = world.CreateObject("Menu");
    Listen(menu);
    // Before the first delivery the value is only held back. It is then laid over the file's
    // values, so Version ends as 1.01 rather than 2.0, while Other keeps the file's 1.
    RemoteConfig::Publish("Version", 1.01f);
    EXPECT_EQ(heard, 0);
    RemoteConfig::Deliver();
    EXPECT_EQ(heard, 1) << "one announcement for the file and the early value";
    EXPECT_FLOAT_EQ(RemoteConfig::GetFloat("Version", 0), 1.01f) << "the published value wins";
    EXPECT_FLOAT_EQ(RemoteConfig::GetFloat("Other", 0), 1.0f);
    RemoteConfig::Publish("Version", 1.02f);
    RemoteConfig::Publish("Version", 1.02f);
    // One for the delivery and one for each later Publish, even though the second repeats the same
    // value.
    EXPECT_EQ(heard, 3) << "each later value is announced";
}

TEST_F(Services, RecordingFormIgnoresTheFileAndTakesPublishedValues) {
    Platform::Select("android");
    WriteRemote(R"({"Version": 2.0})");
    eng::Object& menu = world.CreateObject("Menu");
    Listen(menu);
    // Still needed in this form: it opens the way for Publish to announce at once, although it
    // reads no file and announces nothing itself.
    RemoteConfig::Deliver();
    EXPECT_EQ(heard, 0);
    EXPECT_FLOAT_EQ(RemoteConfig::GetFloat("Version", 1.0f), 1.0f);
    RemoteConfig::Publish("Version", 1.01f);
    EXPECT_EQ(heard, 1);
}

TEST_F(Services, AnOwnerThatIsGoneHearsNothing) {
    eng::Object& gone = world.CreateObject("OldMenu");
    eng::Object& live = world.CreateObject("NewMenu");
    int oldHeard = 0;
    RemoteConfig::Updated().Subscribe({gone.id(), "count"}, [&] { ++oldHeard; });
    Listen(live);
    // No frame runs after this, so the subscription has to fall silent at once.
    eng::Destroy(&gone);
    // There is no remote file, so this announces nothing; the single announcement counted below
    // comes from Publish.
    RemoteConfig::Deliver();
    RemoteConfig::Publish("Version", 1.01f);
    EXPECT_EQ(oldHeard, 0);
    EXPECT_EQ(heard, 1);
}

}  // namespace
