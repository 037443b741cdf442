// The advertising facade: the game's one way to the ad network. Persistent
// (made by the bootstrap from "Managers/AdManager", tag "admob").
//
// At creation it asks for a banner (shown at the top once it loads), an
// interstitial and a rewarded video; the handlers it attaches to every ad
// object it makes turn the network's events into the class-wide flags below.
// Handlers run on the network's own thread, so they only set and clear flags
// and start requests; the outcome of a video reaches the screens only through
// the per-frame dispatch (Update), on the main thread:
//   watched: level continue (StackManager::IsContinueToGame), else keep
//            playing (IsKeepPlaying), else the menu's RewardPlonkarooUser;
//   skipped: the same requests are withdrawn, else the menu's VideoSkipped.
// A request whose screen is gone is withdrawn and the next route taken. The
// screens, which this facade does not know, fill the routes below when they
// wake.
//
// A failed load is asked for again after a delay that doubles from 1 s up to
// 60 s and starts again at 1 s after a load succeeds.
//
// Callers: ShowInterstitial (entry-fee Play, level Home, the quit question's
// Yes, score mode's Home, the fortune wheel), ShowRewardVideo and
// IsRewardVideoAdLoaded (score mode's Watch Ad, the coins-for-video panel).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/per_thread.h"
#include "engine/core/reflect.h"
#include "engine/platform/ad_network.h"
#include "game/common/route.h"

namespace game {

class AdManager : public eng::Component {
    PLONK_COMPONENT(AdManager)
  public:
    // Every new facade takes the slot.
    static eng::Slot<AdManager> instance;

    // Where a video's outcome goes: the level's continue (GameManager), score
    // mode's keep playing (ResultScreen), the menu's coins for a video
    // (MenuHandler) and the menu's answer to a skipped one.
    static Route<> ContinueLevel;
    static Route<> KeepPlaying;
    // Score mode's keep playing, when its video closed before the reward.
    static Route<> KeepPlayingSkipped;
    static Route<> MenuVideoWatched;
    static Route<> MenuVideoSkipped;

    std::shared_ptr<eng::ads::BannerView> bannerView;
    std::shared_ptr<eng::ads::InterstitialAd> interstitial;
    static eng::PerThread<std::shared_ptr<eng::ads::RewardBasedVideoAd>> rewardBasedVideo;
    // Unit identifiers; empty ones are taken from the settings ("adUnits").
    std::string adUnitIdBanner;
    std::string adUnitIdInterstitial;
    std::string adUnitIdRewardVideo;

    // A video reached its reward, and the outcome waits for the dispatch.
    static eng::PerThread<std::atomic<bool>> isAdWatched;
    // A video closed before its reward, and the outcome waits for the dispatch.
    static eng::PerThread<std::atomic<bool>> isAdSkipped;
    // The video on show has paid; its closing clears it.
    static eng::PerThread<std::atomic<bool>> isVideoFinished;

    void ShowBanner();
    void HideBanner();
    // Shows the interstitial if one has loaded; always asks for the next.
    void ShowInterstitial();
    // Shows the rewarded video if one has loaded.
    void ShowRewardVideo();
    bool IsRewardVideoAdLoaded() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(eng::TypeBuilder<AdManager>& t);

    // A failed kind's retry: what the network thread reports, and when the
    // main thread asks again.
    struct Retry {
        std::atomic<bool> failed{false};
        std::atomic<bool> loaded{false};
        double delay = 1;   // seconds before the next retry
        double dueAt = -1;  // game time of the next retry; < 0: none waiting
    };

  private:
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void AttachBanner();
    void AttachInterstitial();
    void DetachAll();
    // Retries that are due; true when this kind should be asked again now.
    bool RetryDue(Retry& r);
    void Dispatch();

    // Shared with the handlers, which may outlive a frame on the network thread.
    struct Signals {
        Retry banner, interstitial, video;
        std::atomic<bool> interstitialClosed{false};
    };
    std::shared_ptr<Signals> signals_ = std::make_shared<Signals>();
    eng::ads::HandlerId bannerHandler_ = 0, interstitialHandler_ = 0, videoHandler_ = 0;
};

}  // namespace game
