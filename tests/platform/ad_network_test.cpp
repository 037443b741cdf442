// The simulated ad network: loads that finish, fail or never answer; the
// rewarded video's countdown; and events that always arrive on the
// network's own thread, all of them before Advance returns.
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/ad_network.h"

namespace {

using namespace eng::ads;

// Records the events of one ad and the threads they arrived on.
struct Recorder {
    // Guards both lists: the handler fills them on the network's thread while the test thread
    // empties them in Take.
    std::mutex mu;
    std::vector<AdEvent> events;
    // Grows by one entry with each event and is not cleared by Take, so it still holds the
    // delivering thread after the events have been taken.
    std::vector<std::thread::id> threads;
    // The handler captures this, so the recorder must be alive whenever an event is delivered. The
    // handler's id is dropped, so a handler that has to be removed later cannot be added through
    // here.
    void Attach(Ad& ad) {
        ad.AddHandler([this](const AdEventArgs& e) {
            std::lock_guard lock(mu);
            events.push_back(e.event);
            threads.push_back(std::this_thread::get_id());
        });
    }
    // Swaps in an empty list, so each check sees only the events since the previous Take.
    std::vector<AdEvent> Take() {
        std::lock_guard lock(mu);
        return std::exchange(events, {});
    }
};

class AdNetworkTest : public testing::Test {
  protected:
    // The network's state is static and shared by all tests, so each one starts from Reset. The
    // times below rest on these two values: a load takes 1 s, and a video of 2 s takes 120 frames
    // of 1/60 s.
    void SetUp() override {
        AdNetwork::Reset();
        AdNetwork::SetLoadDelay(1);
        AdNetwork::SetVideoLength(2);
    }
    void TearDown() override { AdNetwork::Reset(); }
};

TEST_F(AdNetworkTest, LoadsFinishAfterTheDelayOnTheNetworkThread) {
    AdNetwork::SetFill(AdNetwork::Fill::Ready);
    auto ad = InterstitialAd::Create("unit");
    Recorder r;
    r.Attach(*ad);
    ad->LoadAd(AdRequest{});
    // Half of the 1 s delay; the second half step below completes it.
    AdNetwork::Advance(0.5);
    EXPECT_TRUE(r.Take().empty());
    EXPECT_FALSE(ad->IsLoaded());
    AdNetwork::Advance(0.5);
    // Delivered before Advance returned, and not on this thread.
    EXPECT_EQ(r.Take(), std::vector<AdEvent>{AdEvent::Loaded});
    EXPECT_TRUE(ad->IsLoaded());
    // An assertion that stops the test, because the next lines index the first entry.
    ASSERT_EQ(r.threads.size(), 1u);
    EXPECT_NE(r.threads[0], std::this_thread::get_id());
    EXPECT_EQ(AdNetwork::deliveryThread(), r.threads[0]);
    EXPECT_EQ(AdNetwork::loadRequests(AdKind::Interstitial), 1);
}

TEST_F(AdNetworkTest, WithNoFillALoadWaitsUntilAdsAreReadyAndAFailIsReported) {
    auto ad = InterstitialAd::Create("unit");
    Recorder r;
    r.Attach(*ad);
    ad->LoadAd(AdRequest{});
    // 600 frames are 10 s, ten times the load delay, so the silence is not just a late answer.
    for (int i = 0; i < 600; ++i) AdNetwork::Advance(1.0 / 60);
    EXPECT_TRUE(r.Take().empty()) << "no fill: no answer at all";
    // The load requested above is still pending, so it gets this answer without a second LoadAd.
    // Once it has failed it is over, and the next attempt needs a new request.
    AdNetwork::SetFill(AdNetwork::Fill::Fail);
    AdNetwork::Advance(1);
    EXPECT_EQ(r.Take(), std::vector<AdEvent>{AdEvent::FailedToLoad});
    AdNetwork::SetFill(AdNetwork::Fill::Ready);
    ad->LoadAd(AdRequest{});
    AdNetwork::Advance(1);
    EXPECT_EQ(r.Take(), std::vector<AdEvent>{AdEvent::Loaded});
}

TEST_F(AdNetworkTest, ARemovedHandlerAndADestroyedBannerHearNothing) {
    AdNetwork::SetFill(AdNetwork::Fill::Ready);
    auto banner = BannerView::Create("unit", AdSize::Banner, AdPosition::Top);
    Recorder kept, removed;
    kept.Attach(*banner);
    // Added directly rather than through Attach, because the id is needed to remove it. The other
    // recorder stays attached and shows that the event really was sent.
    HandlerId id =
        banner->AddHandler([&](const AdEventArgs& e) { removed.events.push_back(e.event); });
    banner->RemoveHandler(id);
    banner->LoadAd(AdRequest{});
    AdNetwork::Advance(1);
    EXPECT_EQ(kept.Take(), std::vector<AdEvent>{AdEvent::Loaded});
    EXPECT_TRUE(removed.events.empty());
    EXPECT_FALSE(AdNetwork::screen().banner) << "loaded but not shown yet";
    banner->Show();
    EXPECT_TRUE(AdNetwork::screen().banner);
    banner->Destroy();
    EXPECT_FALSE(AdNetwork::screen().banner);
    // The kept handler was never removed, so an empty list here means that the destroyed banner
    // produced no event.
    banner->LoadAd(AdRequest{});
    AdNetwork::Advance(1);
    EXPECT_TRUE(kept.Take().empty()) << "a destroyed banner loads no more";
}

struct VideoCase {
    const char* name;
    AdNetwork::VideoEnd end;
    double closeAfter;  // the player closes it after this long (< 0: never)
    // Expected events in order, from Show onwards; the Loaded event before it is not included.
    std::vector<AdEvent> events;
};

class RewardedVideo : public AdNetworkTest, public testing::WithParamInterface<VideoCase> {};

TEST_P(RewardedVideo, EndsAsThePlayerChooses) {
    const VideoCase& c = GetParam();
    AdNetwork::SetFill(AdNetwork::Fill::Ready);
    auto video = RewardBasedVideoAd::Instance();
    Recorder r;
    r.Attach(*video);
    video->LoadAd(AdRequest{}, "unit");
    AdNetwork::Advance(1);
    ASSERT_TRUE(video->IsLoaded());
    // Drops the Loaded event, so the final comparison starts at Opening.
    r.Take();
    AdNetwork::SetNextVideoEnd(c.end);
    video->Show();
    EXPECT_FALSE(video->IsLoaded()) << "a video is shown once";
    EXPECT_EQ(AdNetwork::screen().fullScreen, AdNetwork::Screen::FullScreen::RewardedVideo);
    double t = 0;
    // 180 frames are 3 s, enough for the 2 s video and for the latest close at 2.5 s.
    for (int i = 0; i < 180; ++i) {
        // Sums of 1/60 can land just under the target, and without the tolerance the close could
        // slip by a frame. Once the time is reached, the call repeats every frame: with closeAfter
        // 1 it runs from frame 60 to 179, yet a single Closed is expected, so further calls must
        // add no event.
        if (c.closeAfter >= 0 && t >= c.closeAfter - 1e-9) AdNetwork::CloseFullScreen();
        AdNetwork::Advance(1.0 / 60);
        t += 1.0 / 60;
    }
    EXPECT_EQ(r.Take(), c.events);
    EXPECT_EQ(AdNetwork::screen().fullScreen, AdNetwork::Screen::FullScreen::None);
}

using E = AdEvent;
// Closing at 2.5 s is past the 2 s countdown, so the reward comes first; closing at 1 s is before
// it and earns none. The scripted ends use -1, so the loop never closes them and the video has to
// close itself. The lambda turns each case's name into the test's name, so names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Ends, RewardedVideo,
    testing::Values(VideoCase{"WatchedThenClosedByThePlayer",
                              AdNetwork::VideoEnd::Player,
                              2.5,
                              {E::Opening, E::Started, E::Rewarded, E::Closed}},
                    VideoCase{"ClosedOneSecondIn",
                              AdNetwork::VideoEnd::Player,
                              1,
                              {E::Opening, E::Started, E::Closed}},
                    VideoCase{"ScriptedWatch",
                              AdNetwork::VideoEnd::Watch,
                              -1,
                              {E::Opening, E::Started, E::Rewarded, E::Closed}},
                    VideoCase{"ScriptedSkip",
                              AdNetwork::VideoEnd::Skip,
                              -1,
                              {E::Opening, E::Started, E::Closed}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdNetworkTest, TheCountdownPaysWhenItEndsAndNotBefore) {
    AdNetwork::SetFill(AdNetwork::Fill::Ready);
    auto video = RewardBasedVideoAd::Instance();
    Recorder r;
    r.Attach(*video);
    video->LoadAd(AdRequest{}, "unit");
    AdNetwork::Advance(1);
    video->Show();
    // 119 of the 120 frames, which leaves 1/60 s on the countdown. The remaining time is compared
    // with a tolerance because it comes from many rounded steps.
    for (int i = 0; i < 119; ++i) AdNetwork::Advance(1.0 / 60);
    EXPECT_FALSE(AdNetwork::screen().rewarded);
    EXPECT_NEAR(AdNetwork::screen().secondsLeft, 1.0 / 60, 1e-6);
    AdNetwork::Advance(1.0 / 60);
    EXPECT_TRUE(AdNetwork::screen().rewarded) << "2 s of frames";
    // Rewarded must be the last event: the countdown pays but does not close the video.
    EXPECT_EQ(r.Take().back(), AdEvent::Rewarded);
    EXPECT_EQ(AdNetwork::screen().fullScreen, AdNetwork::Screen::FullScreen::RewardedVideo)
        << "the player closes it";
}

}  // namespace
