/*
 * Checks the static platform layer: which addresses may be opened, how a platform is selected by
 * name, and how a request to quit is kept. OpenURL records each request with its verdict and logs
 * a refusal, so the tests read the record and the log. All of this is shared state, which the
 * fixture resets around each test.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Platform::Reset();
        // Must come after Reset, which brings back the desktop form.
        eng::Platform::SetForm(eng::Platform::Form::Recording);
        eng::Log::Clear();
    }
    void TearDown() override { eng::Platform::Reset(); }
};

TEST_F(PlatformTest, OpenUrlAcceptsOnlyWebAddresses) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://www.example.com/plonkaroo/privacy", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/x?y=1", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"example.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"ftp://example.com/file", false},
        {"https://example.com/ --new-window", false},  // a space could split arguments
        {"https://example.com/\nfile:///etc", false},
        {" https://example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared per case, so a refusal logged for an earlier address cannot count for this one.
        eng::Log::Clear();
        EXPECT_EQ(eng::Platform::OpenURL(c.url), c.accepted);
        EXPECT_EQ(eng::Log::Contains("refused"), !c.accepted);
        // Stops the test before back() is called on an empty list.
        ASSERT_FALSE(eng::Platform::OpenUrlRequests().empty());
        EXPECT_EQ(eng::Platform::OpenUrlRequests().back().url, c.url);
        EXPECT_EQ(eng::Platform::OpenUrlRequests().back().accepted, c.accepted);
    }
    // Refused addresses are recorded too, so the list grows by one for every case.
    EXPECT_EQ(eng::Platform::OpenUrlRequests().size(), std::size(cases));
}

TEST_F(PlatformTest, RefusalNamesTheAddress) {
    eng::Platform::OpenURL("file:///etc/passwd");
    EXPECT_TRUE(eng::Log::Contains("PLATFORM: refused to open 'file:///etc/passwd'"));
}

TEST_F(PlatformTest, SelectChoosesNameAndForm) {
    EXPECT_TRUE(eng::Platform::Select("android"));
    EXPECT_EQ(eng::Platform::Name(), "android");
    EXPECT_EQ(eng::Platform::form(), eng::Platform::Form::Recording);
    EXPECT_FALSE(eng::Platform::Select("windows"));
    // A name that is not accepted leaves the previous selection in place.
    EXPECT_EQ(eng::Platform::Name(), "android");
    EXPECT_TRUE(eng::Platform::Select("linux"));
    EXPECT_EQ(eng::Platform::Name(), "linux");
    EXPECT_EQ(eng::Platform::form(), eng::Platform::Form::Desktop);
}

TEST_F(PlatformTest, QuitIsARequestTheAppReads) {
    EXPECT_FALSE(eng::Platform::quitRequested());
    // Quit only raises a flag and returns; the flag stays up until Reset clears it.
    eng::Platform::Quit();
    EXPECT_TRUE(eng::Platform::quitRequested());
    eng::Platform::Reset();
    EXPECT_FALSE(eng::Platform::quitRequested());
}

}  // namespace
