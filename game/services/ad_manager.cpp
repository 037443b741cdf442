/*
 * Keeps a banner, an interstitial and a rewarded video on request and carries their results back
 * to the game. Handlers on the ad objects record events in atomic flags: load results go into the
 * shared Signals, and a video's outcome into class-wide flags. Update reads those flags once a
 * frame, repeats failed requests when their delay has run out, and then lets Dispatch hand a
 * video's outcome to one route. Awake must fill in the unit identifiers before the first requests,
 * and each handler is attached before its ad starts loading. The last part reports the ads' state
 * to the dump.
 */
#include "game/services/ad_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/dump_hooks.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/platform/settings.h"
#include "engine/ui/ad_overlay.h"
#include "engine/ui/canvas.h"
#include "game/services/stack_manager.h"

namespace game {

using eng::ads::AdEvent;
using eng::ads::AdEventArgs;
using eng::ads::AdRequest;

eng::Slot<AdManager> AdManager::instance;
Route<> AdManager::ContinueLevel;
Route<> AdManager::KeepPlaying;
Route<> AdManager::MenuVideoWatched;
Route<> AdManager::MenuVideoSkipped;
Route<> AdManager::KeepPlayingSkipped;
eng::PerThread<std::shared_ptr<eng::ads::RewardBasedVideoAd>> AdManager::rewardBasedVideo;
eng::PerThread<std::atomic<bool>> AdManager::isAdWatched;
eng::PerThread<std::atomic<bool>> AdManager::isAdSkipped;
eng::PerThread<std::atomic<bool>> AdManager::isVideoFinished;

namespace {

// Seconds of game time. The first value equals Retry::delay's initial value, so the very first
// failure and the first one after a successful load wait equally long.
constexpr double kFirstRetry = 1, kLongestRetry = 60;

}  // namespace

void AdManager::Awake() {
    instance.Set(this);
    gameObject().world().DontDestroyOnLoad(gameObject());
    // A new run starts with no outcome waiting.
    *isAdWatched = false;
    *isAdSkipped = false;
    *isVideoFinished = false;
    // An identifier already set on the component wins over the settings. All three must be settled
    // before the requests below, which pass them to the network.
    if (adUnitIdBanner.empty()) adUnitIdBanner = eng::Settings::adUnit("banner");
    if (adUnitIdInterstitial.empty()) adUnitIdInterstitial = eng::Settings::adUnit("interstitial");
    if (adUnitIdRewardVideo.empty()) adUnitIdRewardVideo = eng::Settings::adUnit("rewarded");

    RequestBanner();
    RequestInterstitial();
    *rewardBasedVideo = eng::ads::RewardBasedVideoAd::Instance();
    // The video service is one object for the whole app: its handler is
    // attached once and stays.
    std::weak_ptr<eng::ads::RewardBasedVideoAd> video = *rewardBasedVideo;
    // The flags are per thread and the handler runs on the network's thread, where dereferencing
    // them would reach that thread's own copies. Taking the addresses here makes the handler write
    // the copies that Dispatch reads.
    std::atomic<bool>* watched = &*isAdWatched;
    std::atomic<bool>* skipped = &*isAdSkipped;
    std::atomic<bool>* finished = &*isVideoFinished;
    // The handler owns a share of the signals and a copy of the unit string, so it never has to
    // touch this component. The video itself is captured weakly, because a strong pointer inside
    // its own handler would keep it alive for good.
    std::shared_ptr<Signals> s = signals_;
    std::string unit = adUnitIdRewardVideo;
    // The identifier is kept so that DetachAll can take the handler off again; the video object
    // itself outlives this component.
    videoHandler_ = (*rewardBasedVideo)->AddHandler([=](const AdEventArgs& e) {
        switch (e.event) {
            case AdEvent::Rewarded:
                *watched = true;
                *finished = true;
                break;
            case AdEvent::Closed:
                // The exchange both tests and resets the reward mark for the next video. Rewarded
                // then Closed: finished is true, so nothing is marked skipped. Closed alone:
                // finished is false, so skipped becomes true.
                if (finished->exchange(false) == false) *skipped = true;
                // A video is used up once shown, so its closing starts the next load straight from
                // the handler, without waiting for Update.
                if (auto v = video.lock()) v->LoadAd(AdRequest{}, unit);
                break;
            case AdEvent::Loaded:
                s->video.loaded = true;
                break;
            case AdEvent::FailedToLoad:
                s->video.failed = true;
                break;
            default:
                break;
        }
    });
    RequestRewardBasedVideo();
}

// The banner and the interstitial belong to this component and are destroyed with it. The video
// service is shared by the whole app, so it only loses the handler.
void AdManager::OnDestroy() {
    if (bannerView) bannerView->Destroy();
    if (interstitial) interstitial->Destroy();
    DetachAll();
}

void AdManager::DetachAll() {
    if (bannerView) bannerView->RemoveHandler(bannerHandler_);
    if (interstitial) interstitial->RemoveHandler(interstitialHandler_);
    if (*rewardBasedVideo) (*rewardBasedVideo)->RemoveHandler(videoHandler_);
}

// Builds a new banner each time, for the first request as well as for each retry; AttachBanner
// then stores the new handler's identifier over the old one, which is why the old handler is
// removed first.
void AdManager::RequestBanner() {
    // The banner it replaces goes, handlers and all: it would otherwise show
    // itself if its late load came in.
    if (bannerView) {
        bannerView->RemoveHandler(bannerHandler_);
        bannerView->Destroy();
    }
    // A request made now replaces a waiting retry, which would otherwise ask a second time.
    signals_->banner.dueAt = -1;
    bannerView = eng::ads::BannerView::Create(adUnitIdBanner, eng::ads::AdSize::Banner,
                                              eng::ads::AdPosition::Top);
    AttachBanner();
    bannerView->LoadAd(AdRequest{});
}

void AdManager::AttachBanner() {
    // The banner holds this handler, so a strong pointer here would form a cycle and the banner
    // would never be freed. If it has gone by the time the load arrives, the lock fails and
    // nothing is shown.
    std::weak_ptr<eng::ads::BannerView> banner = bannerView;
    std::shared_ptr<Signals> s = signals_;
    bannerHandler_ = bannerView->AddHandler([banner, s](const AdEventArgs& e) {
        if (e.event == AdEvent::Loaded) {
            s->banner.loaded = true;
            if (auto b = banner.lock()) b->Show();
        } else if (e.event == AdEvent::FailedToLoad) {
            s->banner.failed = true;
        }
    });
}

void AdManager::RequestInterstitial() {
    // The one it replaces may be on screen now (ShowInterstitial asks for the
    // next at once); the network keeps it there until it is closed.
    if (interstitial) {
        interstitial->RemoveHandler(interstitialHandler_);
        interstitial->Destroy();
    }
    // ShowInterstitial can get here while a retry is still waiting; dropping the due time keeps
    // that retry from replacing the ad requested now. The delay reached so far is kept, and only a
    // successful load resets it.
    signals_->interstitial.dueAt = -1;
    interstitial = eng::ads::InterstitialAd::Create(adUnitIdInterstitial);
    AttachInterstitial();
    interstitial->LoadAd(AdRequest{});
}

void AdManager::AttachInterstitial() {
    std::shared_ptr<Signals> s = signals_;
    interstitialHandler_ = interstitial->AddHandler([s](const AdEventArgs& e) {
        if (e.event == AdEvent::Loaded)
            s->interstitial.loaded = true;
        else if (e.event == AdEvent::FailedToLoad)
            s->interstitial.failed = true;
        else if (e.event == AdEvent::Closed)
            s->interstitialClosed = true;
    });
}

// Unlike the other two kinds, the same object and handler are used for each load, so there is
// nothing to replace or attach.
void AdManager::RequestRewardBasedVideo() {
    signals_->video.dueAt = -1;
    if (*rewardBasedVideo) (*rewardBasedVideo)->LoadAd(AdRequest{}, adUnitIdRewardVideo);
}

void AdManager::ShowBanner() {
    if (bannerView) bannerView->Show();
}

void AdManager::HideBanner() {
    if (bannerView) bannerView->Hide();
}

// With no ad loaded nothing appears and the caller simply carries on. The request has to come
// after Show, since it replaces the object being shown.
void AdManager::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded()) interstitial->Show();
    RequestInterstitial();
}

void AdManager::ShowRewardVideo() {
    if ((*rewardBasedVideo) && (*rewardBasedVideo)->IsLoaded()) (*rewardBasedVideo)->Show();
}

bool AdManager::IsRewardVideoAdLoaded() const {
    return (*rewardBasedVideo) && (*rewardBasedVideo)->IsLoaded();
}

// Turns the network thread's flags into a schedule; delay and dueAt are plain doubles because only
// the main thread touches them. With the delay at 1, a failure seen at 10 s is due at 11 s and
// leaves the delay at 2; a failure at 11.5 s is then due at 13.5 s. The waits run 1, 2, 4, 8, 16,
// 32, 60, 60, since 64 is cut to the limit.
bool AdManager::RetryDue(Retry& r) {
    const double now = eng::GameTime();
    // Success is handled before failure, so when both arrived since the last frame the new wait
    // starts from the first delay.
    if (r.loaded.exchange(false)) r.delay = kFirstRetry;
    // The flag is consumed even while a retry is waiting, but the due time stays put, so repeated
    // failures cannot push it back.
    if (r.failed.exchange(false) && r.dueAt < 0) r.dueAt = now + r.delay;
    // The small tolerance lets a frame that falls short of the due time only by rounding count as
    // on time.
    if (r.dueAt < 0 || now < r.dueAt - 1e-6) return false;
    r.dueAt = -1;
    r.delay = std::min(r.delay * 2, kLongestRetry);
    return true;
}

void AdManager::Update() {
    Signals& s = *signals_;
    if (RetryDue(s.banner)) RequestBanner();
    bool askInterstitial = s.interstitialClosed.exchange(false);
    // RetryDue is called whether or not a close was seen, because it also consumes the load flags.
    // A close and a due retry in one frame end in a single request.
    if (RetryDue(s.interstitial)) askInterstitial = true;
    if (askInterstitial) RequestInterstitial();
    if (RetryDue(s.video)) RequestRewardBasedVideo();
    Dispatch();
}

// Gives each outcome to at most one route: level continue first, then keep playing, then the menu.
// Without a StackManager there can be no request, so the menu gets it. The withdrawal checks run
// every frame, not only when an outcome is waiting.
void AdManager::Dispatch() {
    StackManager* stack = StackManager::Instance.get();
    // A request whose screen has gone would swallow the outcome: withdraw it.
    if (stack && stack->IsContinueToGame && !ContinueLevel) stack->IsContinueToGame = false;
    if (stack && stack->IsKeepPlaying && !KeepPlaying) stack->IsKeepPlaying = false;

    // Reading and clearing in one step delivers an outcome once, and one that arrives during the
    // call stays for the next frame.
    if (isAdWatched->exchange(false)) {
        if (stack && stack->IsContinueToGame) {
            // The request is cleared before the route runs, so a new request made inside the route
            // is not wiped afterwards.
            stack->IsContinueToGame = false;
            ContinueLevel();
        } else if (stack && stack->IsKeepPlaying) {
            stack->IsKeepPlaying = false;
            KeepPlaying();
        } else {
            MenuVideoWatched();
        }
    }
    if (isAdSkipped->exchange(false)) {
        if (stack && stack->IsContinueToGame) {
            // A skipped continue only withdraws the request; no route is called, and the menu does
            // not hear of it either.
            stack->IsContinueToGame = false;
        } else if (stack && stack->IsKeepPlaying) {
            stack->IsKeepPlaying = false;
            KeepPlayingSkipped();
        } else {
            MenuVideoSkipped();
        }
    }
}

// Identifiers are exposed as fields, while flags, handler counts and retry delays have getters
// only. A handler count above one would mean that a replaced ad's handler had been left attached.
void AdManager::Reflect(eng::TypeBuilder<AdManager>& t) {
    t.Field("adUnitIdBanner", &AdManager::adUnitIdBanner)
        .Field("adUnitIdInterstitial", &AdManager::adUnitIdInterstitial)
        .Field("adUnitIdRewardVideo", &AdManager::adUnitIdRewardVideo)
        .Property("isAdWatched", [](const AdManager&) { return isAdWatched->load(); })
        .Property("isAdSkipped", [](const AdManager&) { return isAdSkipped->load(); })
        .Property("isVideoFinished", [](const AdManager&) { return isVideoFinished->load(); })
        .Property("IsRewardVideoAdLoaded",
                  [](const AdManager& a) { return a.IsRewardVideoAdLoaded(); })
        .Property("bannerHandlers",
                  [](const AdManager& a) {
                      return a.bannerView ? static_cast<int>(a.bannerView->handlerCount()) : 0;
                  })
        .Property("interstitialHandlers",
                  [](const AdManager& a) {
                      return a.interstitial ? static_cast<int>(a.interstitial->handlerCount()) : 0;
                  })
        .Property("bannerRetryDelay", [](const AdManager& a) { return a.signals_->banner.delay; })
        .Property("interstitialRetryDelay",
                  [](const AdManager& a) { return a.signals_->interstitial.delay; })
        .Property("videoRetryDelay", [](const AdManager& a) { return a.signals_->video.delay; })
        .Method("ShowBanner", &AdManager::ShowBanner)
        .Method("HideBanner", &AdManager::HideBanner)
        .Method("ShowInterstitial", &AdManager::ShowInterstitial)
        .Method("ShowRewardVideo", &AdManager::ShowRewardVideo);
}

PLONK_REGISTER(AdManager)

namespace {

// The banner's rectangle in the screen canvas's units, those of the objects'
// position and size: [x, y, width, height], x and y its centre.
eng::Json BannerRect() {
    eng::World* world = eng::World::Current();
    if (!world) return nullptr;
    int w = eng::Screen::width(), h = eng::Screen::height();
    for (eng::Component* c : world->ComponentsOf<eng::Canvas>()) {
        auto* canvas = eng::ComponentCast<eng::Canvas>(c);
        // The first live root overlay canvas decides the units; with none, or with no world, the
        // result is null and the caller leaves the entry out.
        if (!canvas || canvas->destroyed() || !canvas->IsOverlay() || !canvas->isRootCanvas())
            continue;
        eng::Rect px = eng::AdOverlay::BannerPixels(w, h);
        // Two opposite corners are taken back through the canvas's transform. Corners landing at
        // (-160, 240) and (160, 190) give centre (0, 215), width 320 and height 50; the absolute
        // values matter because the y axis may flip.
        eng::Affine toCanvas = canvas->WorldToScreen(w, h).Inverse();
        eng::Vec2 a = toCanvas.Apply({px.x, px.y});
        eng::Vec2 b = toCanvas.Apply({px.x + px.w, px.y + px.h});
        return eng::Json::array(
            {(a.x + b.x) / 2, (a.y + b.y) / 2, std::abs(b.x - a.x), std::abs(b.y - a.y)});
    }
    return nullptr;
}

// What the ads put on screen and how often each kind was asked for.
const bool kAdsDumped = eng::DumpHooks::Register("ads", [] {
    using eng::ads::AdKind;
    using eng::ads::AdNetwork;
    // One snapshot serves all the screen entries below, so they describe the same moment.
    AdNetwork::Screen s = AdNetwork::screen();
    const char* full = s.fullScreen == AdNetwork::Screen::FullScreen::Interstitial ? "interstitial"
                       : s.fullScreen == AdNetwork::Screen::FullScreen::RewardedVideo
                           ? "rewardedVideo"
                           : "none";
    const char* fill = AdNetwork::fill() == AdNetwork::Fill::Ready  ? "ready"
                       : AdNetwork::fill() == AdNetwork::Fill::Fail ? "fail"
                                                                    : "none";
    eng::Json out{{"fill", fill},
                  {"banner", s.banner},
                  {"fullScreen", full},
                  {"secondsLeft", s.secondsLeft},
                  {"rewarded", s.rewarded},
                  {"loads",
                   {{"banner", AdNetwork::loadRequests(AdKind::Banner)},
                    {"interstitial", AdNetwork::loadRequests(AdKind::Interstitial)},
                    {"rewardedVideo", AdNetwork::loadRequests(AdKind::RewardedVideo)}}}};
    // The rectangle is given only while no full-screen ad covers the banner.
    if (s.banner && s.fullScreen == AdNetwork::Screen::FullScreen::None)
        if (eng::Json rect = BannerRect(); !rect.is_null()) out["bannerRect"] = std::move(rect);
    return out;
});

}  // namespace

}  // namespace game
