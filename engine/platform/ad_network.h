// The advertising network, as a mobile ad SDK offers it to the game: ad
// requests, a banner view, interstitials and one app-wide rewarded-video
// service, each reporting what happens through events.
//
// On the desktop there is no such SDK, so this is a simulation with the same
// shape. Its ads are plain placeholders that the engine draws over the game
// (engine/ui/ad_overlay.h): a "Test ad" banner, a full-screen interstitial
// with a close button, and a rewarded "video" whose countdown pays its reward
// when it ends. How it behaves is set by AdNetwork: loads succeed after a
// delay (Fill::Ready), never answer (Fill::None) or fail (Fill::Fail).
//
// Events never reach handlers on the main thread. Like a real SDK, the
// network reports on a thread of its own: once a frame (AdNetwork::Advance,
// called from the frame's input phase) it hands what became due to that
// thread and waits until every handler has run, so a run is still
// reproducible frame for frame. Handlers must therefore only set flags
// (atomics) or start requests; the ad objects' operations are safe to call
// from any thread.
//
//   auto banner = BannerView::Create(unit, AdSize::Banner, AdPosition::Top);
//   banner->AddHandler([w = std::weak_ptr(banner)](const AdEventArgs& e) {
//       if (e.event == AdEvent::Loaded) if (auto b = w.lock()) b->Show();
//   });
//   banner->LoadAd(AdRequest{});
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace eng::ads {

// A request with no targeting and no extras.
struct AdRequest {};

enum class AdSize { Banner };  // the standard 320 x 50 banner
enum class AdPosition { Top };
enum class AdKind { Banner, Interstitial, RewardedVideo };

enum class AdEvent { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed, LeavingApplication };
const char* ToString(AdEvent e);

struct Reward {
    std::string type;
    double amount = 0;
};

struct AdEventArgs {
    AdEvent event = AdEvent::Loaded;
    std::string message;  // FailedToLoad: why
    Reward reward;        // Rewarded
};

using AdHandler = std::function<void(const AdEventArgs&)>;
using HandlerId = std::uint64_t;

struct NetworkState;
class AdNetwork;

// What the three kinds share: a unit identifier and event handlers.
class Ad : public std::enable_shared_from_this<Ad> {
  public:
    virtual ~Ad();
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    AdKind kind() const { return kind_; }
    const std::string& unitId() const { return unitId_; }

    HandlerId AddHandler(AdHandler handler);
    void RemoveHandler(HandlerId id);
    std::size_t handlerCount() const;

  protected:
    Ad(AdKind kind, std::string unitId);
    void Load();
    bool loaded() const;
    void ShowFullScreen();

    friend struct NetworkState;
    friend class AdNetwork;
    std::shared_ptr<NetworkState> net_;
    AdKind kind_;
    std::string unitId_;
    // Guarded by the network's lock.
    bool loaded_ = false;
    bool bannerShown_ = false;
    bool destroyed_ = false;
    std::vector<std::pair<HandlerId, std::shared_ptr<AdHandler>>> handlers_;
};

class BannerView : public Ad {
  public:
    static std::shared_ptr<BannerView> Create(std::string unitId, AdSize size, AdPosition position);
    void LoadAd(const AdRequest& request);
    // A shown banner is on screen whenever it has loaded.
    void Show();
    void Hide();
    // Gone from the screen and from the network; it loads no more.
    void Destroy();

  private:
    using Ad::Ad;
};

class InterstitialAd : public Ad {
  public:
    static std::shared_ptr<InterstitialAd> Create(std::string unitId);
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded(); }
    // Covers the screen until the player closes it. Nothing when not loaded
    // or when another full-screen ad is showing.
    void Show();
    void Destroy();

  private:
    using Ad::Ad;
};

class RewardBasedVideoAd : public Ad {
  public:
    // The one service of this thread's network.
    static std::shared_ptr<RewardBasedVideoAd> Instance();
    void LoadAd(const AdRequest& request, std::string unitId);
    bool IsLoaded() const { return loaded(); }
    void Show();

  private:
    using Ad::Ad;
    friend struct NetworkState;
};

// The network's behaviour and the player's side of its ads. Main thread.
class AdNetwork {
  public:
    enum class Fill {
        Ready,  // loads succeed after the load delay
        None,   // loads stay unanswered (no ads at all)
        Fail,   // loads fail after the load delay
    };
    // How the next rewarded video ends: the player closes it (Player), or
    // it is watched to its reward and then closed (Watch), or closed at once
    // (Skip). Watch and Skip apply to one video.
    enum class VideoEnd { Player, Watch, Skip };

    static void SetFill(Fill fill);
    static Fill fill();
    static bool ParseFill(std::string_view word, Fill& out);  // "ready", "none", "fail"
    static void SetLoadDelay(double seconds);
    static double loadDelay();
    // Seconds a rewarded video counts down before it pays.
    static void SetVideoLength(double seconds);
    static double videoLength();
    static void SetNextVideoEnd(VideoEnd end);

    // Time passes on the network: finished loads, the video's countdown.
    // Every event that is due is delivered on the network thread before
    // this returns.
    static void Advance(double dt);

    // What the ads put on screen now.
    struct Screen {
        bool banner = false;  // a shown, loaded banner
        enum class FullScreen { None, Interstitial, RewardedVideo } fullScreen = FullScreen::None;
        double secondsLeft = 0;  // of the video's countdown
        bool rewarded = false;   // the video has paid
    };
    static Screen screen();
    // The player closes the full-screen ad (its close button, the back key).
    static void CloseFullScreen();
    // The player taps the banner: it opens and leaves the app.
    static void ClickBanner();

    // For tests and the dump: loads asked for so far, by kind; the thread
    // the last events were delivered on.
    static int loadRequests(AdKind kind);
    static std::thread::id deliveryThread();

    // Stops the network thread and forgets every ad and setting: the state
    // of a fresh start (Fill::None, default delays).
    static void Reset();
    // Takes the behaviour from the settings ("adNetwork"): how a headless or
    // a window run starts, the load delay, the video's length. A bad value
    // is reported and the default kept.
    static void ApplySettings(bool headless);
};

}  // namespace eng::ads
