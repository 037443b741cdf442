/*
 * Simulates an ad network on a clock that moves only when Advance is called. Calls on the ads
 * change flags, pending loads and queued events in a shared NetworkState under its mutex, without
 * running handlers. Advance then counts down the video, settles the loads that are due, pairs
 * queued events with their ads' handlers, and lets go of the mutex before the handlers run while
 * the caller waits. An ad keeps the state it was created with, whereas the static AdNetwork calls
 * look up the current one.
 */
#include "engine/platform/ad_network.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/settings.h"

namespace eng::ads {

// Everything the ads of one network share. One mutex guards it all, the ads'
// own flags included; handlers run on the network thread without it held, so
// they may call back into the ads.
struct NetworkState {
    // A load waiting for its answer. The ad may die meanwhile; due is a time on the network's
    // clock, now, not a duration.
    struct Pending {
        std::weak_ptr<Ad> ad;
        double due = 0;
    };
    // Handlers are looked up in Advance, not recorded here, so one added after the event was
    // queued still hears it, and an ad that has died by then drops its events.
    struct Queued {
        std::weak_ptr<Ad> ad;
        AdEventArgs args;
    };
    // Shares ownership of the handlers, so RemoveHandler called during the batch does not destroy
    // a function that is running or still to run.
    struct Delivery {
        std::vector<std::shared_ptr<AdHandler>> handlers;
        AdEventArgs args;
    };

    std::mutex mu;
    AdNetwork::Fill fill = AdNetwork::Fill::None;
    double delay = 1.5;
    double videoLength = 5;
    AdNetwork::VideoEnd nextEnd = AdNetwork::VideoEnd::Player;
    double now = 0;
    HandlerId nextHandler = 1;
    std::vector<Pending> pending;
    std::vector<Queued> queue;
    std::vector<std::weak_ptr<Ad>> banners;
    std::shared_ptr<RewardBasedVideoAd> video;
    // The full-screen ad on show.
    std::shared_ptr<Ad> showing;
    double secondsLeft = 0;
    bool rewarded = false;
    AdNetwork::VideoEnd showingEnd = AdNetwork::VideoEnd::Player;
    int loads[3] = {0, 0, 0};

    // The network thread: it runs one batch of deliveries at a time while
    // the main thread waits for it.
    std::thread worker;
    std::mutex workMu;
    std::condition_variable workCv;
    std::vector<Delivery> batch;
    bool haveBatch = false;
    bool stop = false;
    bool noThread = false;  // threads cannot be made here: deliver in place
    std::thread::id deliveredOn;

    ~NetworkState() { Shutdown(); }

    void Forget() {
        std::erase_if(banners, [](const auto& w) { return w.expired(); });
    }
    // Needs mu held by the caller, and an ad already owned by a shared_ptr, or shared_from_this
    // throws.
    void Queue(const Ad* ad, AdEventArgs args) {
        queue.push_back({std::const_pointer_cast<Ad>(ad->shared_from_this()), std::move(args)});
    }
    void Close() {
        if (!showing) return;
        Queue(showing.get(), {AdEvent::Closed, {}, {}});
        showing.reset();
    }

    // Call without mu: the caller blocks here until the batch is done, and a handler waiting for
    // mu would then never finish. The worker is started by the first batch that is not empty.
    void Deliver(std::vector<Delivery> items) {
        if (items.empty()) return;
        if (!worker.joinable() && !noThread) {
            try {
                worker = std::thread([this] { Work(); });
            } catch (const std::system_error& e) {
                // A build without threads (the browser's): the deliveries
                // run on the calling thread instead, in the same order.
                Log::Warn("ADS", std::string("no network thread (") + e.what() +
                                     "); ad events are delivered on the game's thread");
                noThread = true;
            }
        }
        if (noThread) {
            for (const Delivery& d : items)
                for (const auto& h : d.handlers) (*h)(d.args);
            deliveredOn = std::this_thread::get_id();
            return;
        }
        std::unique_lock lock(workMu);
        batch = std::move(items);
        haveBatch = true;
        workCv.notify_all();
        workCv.wait(lock, [this] { return !haveBatch; });
    }
    void Work() {
        std::unique_lock lock(workMu);
        for (;;) {
            workCv.wait(lock, [this] { return haveBatch || stop; });
            if (stop) return;
            std::vector<Delivery> items = std::move(batch);
            lock.unlock();
            for (const Delivery& d : items)
                for (const auto& h : d.handlers) (*h)(d.args);
            lock.lock();
            deliveredOn = std::this_thread::get_id();
            // Cleared only after the last handler has returned, as this is what Deliver waits for.
            haveBatch = false;
            workCv.notify_all();
        }
    }
    // Joins the worker before taking mu, so a handler that still needs mu can finish. A second
    // call, such as the destructor's after Holder's, finds no worker to join.
    void Shutdown() {
        if (worker.joinable()) {
            {
                std::lock_guard lock(workMu);
                stop = true;
            }
            workCv.notify_all();
            worker.join();
        }
        // Ads hold this state; the state holds the video and the ad on show.
        std::lock_guard lock(mu);
        showing.reset();
        video.reset();
        pending.clear();
        queue.clear();
        banners.clear();
    }
};

namespace {

// Calls Shutdown itself instead of leaving it to the last reference: the video points back to the
// state through net_, and that cycle would keep both alive with the worker never joined.
struct Holder {
    std::shared_ptr<NetworkState> state = std::make_shared<NetworkState>();
    ~Holder() {
        if (state) state->Shutdown();
    }
};

}  // namespace
}  // namespace eng::ads

namespace eng {
struct store::AdNetwork : ads::Holder {};
store::AdNetwork& Services::adNetwork() {
    return Made(own_.adNetwork);
}
}  // namespace eng

namespace eng::ads {
namespace {
Holder& H() {
    return Services::Current().adNetwork();
}

}  // namespace

const char* ToString(AdEvent e) {
    switch (e) {
        case AdEvent::Loaded:
            return "loaded";
        case AdEvent::FailedToLoad:
            return "failed to load";
        case AdEvent::Opening:
            return "opening";
        case AdEvent::Started:
            return "started";
        case AdEvent::Rewarded:
            return "rewarded";
        case AdEvent::Closed:
            return "closed";
        case AdEvent::LeavingApplication:
            return "leaving application";
    }
    return "?";
}

// ------------------------------------------------------------------ Ad

Ad::Ad(AdKind kind, std::string unitId)
    : net_(H().state), kind_(kind), unitId_(std::move(unitId)) {}

Ad::~Ad() = default;

// Ids come from one counter for the whole network, starting at 1, so two of its ads never share an
// id.
HandlerId Ad::AddHandler(AdHandler handler) {
    std::lock_guard lock(net_->mu);
    HandlerId id = net_->nextHandler++;
    handlers_.emplace_back(id, std::make_shared<AdHandler>(std::move(handler)));
    return id;
}

void Ad::RemoveHandler(HandlerId id) {
    std::lock_guard lock(net_->mu);
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

std::size_t Ad::handlerCount() const {
    std::lock_guard lock(net_->mu);
    return handlers_.size();
}

// Counts the request, then answers at once or files it under the time it falls due. loaded_ is not
// cleared, so an ad that was ready can still be shown while the new request waits.
void Ad::Load() {
    std::lock_guard lock(net_->mu);
    if (destroyed_) return;
    ++net_->loads[static_cast<int>(kind_)];
    // A second request for the same ad replaces the first.
    std::erase_if(net_->pending, [this](const auto& p) { return p.ad.lock().get() == this; });
    // With no delay an ad comes from the cache at once (the event still
    // waits for the next delivery).
    if (net_->delay <= 0 && net_->fill == AdNetwork::Fill::Ready) {
        loaded_ = true;
        net_->Queue(this, {AdEvent::Loaded, {}, {}});
        return;
    }
    // With the clock at 2 and the default delay of 1.5, the load falls due at 3.5.
    net_->pending.push_back({weak_from_this(), net_->now + net_->delay});
}

bool Ad::loaded() const {
    std::lock_guard lock(net_->mu);
    return loaded_;
}

// Claims the single full-screen slot, and does nothing if it is taken. showing owns the ad, so it
// lives until closed even if the game lets go of it.
void Ad::ShowFullScreen() {
    std::lock_guard lock(net_->mu);
    NetworkState& n = *net_;
    if (!loaded_ || destroyed_ || n.showing) return;
    loaded_ = false;  // an ad is shown once
    n.showing = shared_from_this();
    n.rewarded = false;
    n.secondsLeft = n.videoLength;
    n.Queue(this, {AdEvent::Opening, {}, {}});
    if (kind_ == AdKind::RewardedVideo) {
        n.Queue(this, {AdEvent::Started, {}, {}});
        n.showingEnd = n.nextEnd;
        n.nextEnd = AdNetwork::VideoEnd::Player;
    }
}

// ------------------------------------------------------------------ kinds

std::shared_ptr<BannerView> BannerView::Create(std::string unitId, AdSize, AdPosition) {
    std::shared_ptr<BannerView> b(new BannerView(AdKind::Banner, std::move(unitId)));
    std::lock_guard lock(b->net_->mu);
    b->net_->banners.push_back(b);
    return b;
}

void BannerView::LoadAd(const AdRequest&) {
    Load();
}

// Records only the wish to be seen. screen() also asks for loaded_, so Show may come before or
// after the load finishes.
void BannerView::Show() {
    std::lock_guard lock(net_->mu);
    bannerShown_ = true;
}

void BannerView::Hide() {
    std::lock_guard lock(net_->mu);
    bannerShown_ = false;
}

void BannerView::Destroy() {
    std::lock_guard lock(net_->mu);
    destroyed_ = true;
    bannerShown_ = false;
    loaded_ = false;
    std::erase_if(net_->pending, [this](const auto& p) { return p.ad.lock().get() == this; });
}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string unitId) {
    return std::shared_ptr<InterstitialAd>(
        new InterstitialAd(AdKind::Interstitial, std::move(unitId)));
}

void InterstitialAd::LoadAd(const AdRequest&) {
    Load();
}

void InterstitialAd::Show() {
    ShowFullScreen();
}

void InterstitialAd::Destroy() {
    std::lock_guard lock(net_->mu);
    destroyed_ = true;
    loaded_ = false;
    std::erase_if(net_->pending, [this](const auto& p) { return p.ad.lock().get() == this; });
}

// Made on first use, under mu; the Ad constructor takes no lock, so building it here cannot
// deadlock. After Reset this returns a new object, so fetch it again then.
std::shared_ptr<RewardBasedVideoAd> RewardBasedVideoAd::Instance() {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    if (!n.video) n.video.reset(new RewardBasedVideoAd(AdKind::RewardedVideo, ""));
    return n.video;
}

void RewardBasedVideoAd::LoadAd(const AdRequest&, std::string unitId) {
    {
        // The inner scope frees mu before Load locks it again; std::mutex is not recursive.
        std::lock_guard lock(net_->mu);
        unitId_ = std::move(unitId);
    }
    Load();
}

void RewardBasedVideoAd::Show() {
    ShowFullScreen();
}

// ------------------------------------------------------------------ network

void AdNetwork::SetFill(Fill fill) {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    n.fill = fill;
}
AdNetwork::Fill AdNetwork::fill() {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    return n.fill;
}
// Leaves out untouched when the word is unknown; ApplySettings relies on this to keep its default.
bool AdNetwork::ParseFill(std::string_view word, Fill& out) {
    if (word == "ready")
        out = Fill::Ready;
    else if (word == "none")
        out = Fill::None;
    else if (word == "fail")
        out = Fill::Fail;
    else
        return false;
    return true;
}
void AdNetwork::SetLoadDelay(double seconds) {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    n.delay = std::max(0.0, seconds);
}
double AdNetwork::loadDelay() {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    return n.delay;
}
void AdNetwork::SetVideoLength(double seconds) {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    n.videoLength = std::max(0.0, seconds);
}
double AdNetwork::videoLength() {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    return n.videoLength;
}
void AdNetwork::SetNextVideoEnd(VideoEnd end) {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    n.nextEnd = end;
}

// The video's events and finished loads enter the queue before it is emptied, so they go out in
// the same call. Events that handlers cause wait for the next Advance.
void AdNetwork::Advance(double dt) {
    NetworkState& n = *H().state;
    std::vector<NetworkState::Delivery> out;
    {
        std::lock_guard lock(n.mu);
        n.now += dt;
        // Absorbs rounding in the summed steps: ten steps of 0.1 add up to just under 1, and a
        // delay of 1 would otherwise take an eleventh.
        constexpr double kEps = 1e-6;
        // The video's countdown, and the scripted player's choice.
        if (n.showing && n.showing->kind() == AdKind::RewardedVideo) {
            if (n.showingEnd == VideoEnd::Skip) {
                n.Close();
            } else if (!n.rewarded) {
                n.secondsLeft = std::max(0.0, n.secondsLeft - dt);
                if (n.secondsLeft <= kEps) {
                    n.secondsLeft = 0;
                    // Keeps the reward to one per showing: with Player the ad stays up after
                    // paying, and later calls would otherwise pay again.
                    n.rewarded = true;
                    n.Queue(n.showing.get(), {AdEvent::Rewarded, {}, {"coins", 1}});
                    if (n.showingEnd == VideoEnd::Watch) n.Close();
                }
            }
        }
        // Loads: with no fill they wait, as if the network never answered.
        std::vector<NetworkState::Pending> due;
        for (auto it = n.pending.begin(); it != n.pending.end();) {
            // Moves the deadline ahead of the clock on each call: with a delay of 1.5 and the
            // clock at 10 it becomes 11.5. Once the fill changes, the load still has that wait
            // before it.
            if (n.fill == Fill::None) it->due = std::max(it->due, n.now + n.delay);
            if (it->due <= n.now + kEps) {
                due.push_back(*it);
                it = n.pending.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& p : due) {
            auto ad = p.ad.lock();
            if (!ad) continue;
            if (ad->destroyed_) continue;
            // The fill at this moment decides, not the one in force when Load was called.
            if (n.fill == Fill::Ready) {
                ad->loaded_ = true;
                n.Queue(ad.get(), {AdEvent::Loaded, {}, {}});
            } else {
                n.Queue(ad.get(),
                        {AdEvent::FailedToLoad, "Network error (test ads are set to fail)", {}});
            }
        }
        for (auto& q : n.queue) {
            auto ad = q.ad.lock();
            if (!ad) continue;
            NetworkState::Delivery d;
            for (auto& h : ad->handlers_) d.handlers.push_back(h.second);
            d.args = std::move(q.args);
            if (!d.handlers.empty()) out.push_back(std::move(d));
        }
        n.queue.clear();
        n.Forget();
    }
    n.Deliver(std::move(out));
}

AdNetwork::Screen AdNetwork::screen() {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    Screen s;
    for (auto& w : n.banners)
        if (auto b = w.lock(); b && b->loaded_ && b->bannerShown_ && !b->destroyed_)
            s.banner = true;
    if (n.showing) {
        s.fullScreen = n.showing->kind() == AdKind::RewardedVideo
                           ? Screen::FullScreen::RewardedVideo
                           : Screen::FullScreen::Interstitial;
        s.secondsLeft = n.secondsLeft;
        s.rewarded = n.rewarded;
    }
    return s;
}

// Closing a video before its countdown ends forfeits the reward. The Closed event goes out with
// the next Advance; with nothing on show this does nothing.
void AdNetwork::CloseFullScreen() {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    n.Close();
}

// Only the first visible banner, in order of creation, gets the tap.
void AdNetwork::ClickBanner() {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    for (auto& w : n.banners)
        if (auto b = w.lock(); b && b->loaded_ && b->bannerShown_ && !b->destroyed_) {
            n.Queue(b.get(), {AdEvent::Opening, {}, {}});
            n.Queue(b.get(), {AdEvent::LeavingApplication, {}, {}});
            return;
        }
}

int AdNetwork::loadRequests(AdKind kind) {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.mu);
    return n.loads[static_cast<int>(kind)];
}

// Takes workMu, not mu, since the worker writes deliveredOn under that lock. Before any delivery
// the id is the default one, which stands for no thread.
std::thread::id AdNetwork::deliveryThread() {
    NetworkState& n = *H().state;
    std::lock_guard lock(n.workMu);
    return n.deliveredOn;
}

void AdNetwork::ApplySettings(bool headless) {
    nlohmann::json s = Settings::adNetwork();
    const char* key = headless ? "headless" : "window";
    Fill f = headless ? Fill::None : Fill::Ready;
    if (auto it = s.find(key); it != s.end()) {
        // is_string is tested first because get<std::string> throws on another type. On failure f
        // still holds the default chosen above.
        if (!it->is_string() || !ParseFill(it->get<std::string>(), f))
            Log::Warn("ADS", std::string("setting adNetwork.") + key +
                                 ": expected \"ready\", \"none\" or \"fail\"; using " +
                                 (headless ? "\"none\"" : "\"ready\""));
    }
    SetFill(f);
    // Applies one duration, limits included: 3600 is taken, 3601 is reported. A missing key is no
    // error and leaves the value as it is.
    auto seconds = [&](const char* name, void (*set)(double)) {
        auto it = s.find(name);
        if (it == s.end()) return;
        if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 3600)
            set(it->get<double>());
        else
            Log::Warn("ADS", std::string("setting adNetwork.") + name +
                                 ": expected seconds from 0 to 3600; default kept");
    };
    seconds("loadSeconds", &SetLoadDelay);
    seconds("videoSeconds", &SetVideoLength);
}

// Ads made earlier keep the old state through net_; Advance no longer visits it, so they receive
// no further events and must be created anew.
void AdNetwork::Reset() {
    Holder& h = H();
    h.state->Shutdown();
    h.state = std::make_shared<NetworkState>();
}

}  // namespace eng::ads
