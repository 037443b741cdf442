#include "engine/ui/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/screen.h"
#include "engine/input/controls.h"
#include "engine/input/input.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"

namespace eng {
namespace {

using ads::AdNetwork;
using FullScreen = AdNetwork::Screen::FullScreen;

constexpr float kRefW = Screen::kReferenceWidth, kRefH = Screen::kReferenceHeight;

constexpr Color Rgb(int r, int g, int b, float a = 1) {
    return {r / 255.f, g / 255.f, b / 255.f, a};
}
constexpr Color kShade = Rgb(24, 30, 38);
constexpr Color kCard = Rgb(246, 242, 232);
constexpr Color kInk = Rgb(40, 44, 52);
constexpr Color kMuted = Rgb(110, 116, 126);
constexpr Color kBadge = Rgb(250, 196, 40);
constexpr Color kAccent = Rgb(72, 160, 96);

// The reference size, scaled uniformly and centred in the target, as the
// screen canvas places it.
struct Frame {
    float scale = 1, x = 0, y = 0;
    int w = 0, h = 0;
    static Frame Of(int w, int h) {
        Frame f;
        f.w = w;
        f.h = h;
        // The smaller ratio keeps the whole reference visible. A 1600 x 720 target gives min(1.25,
        // 1) = 1, so x is (1600 - 1280) / 2 = 160 and y is 0.
        f.scale = std::min(w / kRefW, h / kRefH);
        f.x = (w - kRefW * f.scale) / 2;
        f.y = (h - kRefH * f.scale) / 2;
        return f;
    }
    // A reference rect (y down) in target pixels (y down).
    Rect ToTarget(Rect r) const {
        return {x + r.x * scale, y + r.y * scale, r.w * scale, r.h * scale};
    }
    Vec2 ToReference(Vec2 p) const { return {(p.x - x) / scale, (p.y - y) / scale}; }
};

bool Inside(Rect r, Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.w && p.y <= r.y + r.h;
}

// Drawing in target pixels with y down.
class Painter {
  public:
    // Only a reference to the frame is kept, so the frame must outlive the painter. flip_ maps a
    // y-up coordinate to f.h - y.
    Painter(Renderer& r, const Frame& f) : r_(r), f_(f), flip_{1, 0, 0, -1, 0, float(f.h)} {}
    // The same target through another frame.
    Painter(const Painter& p, const Frame& f) : r_(p.r_), f_(f), flip_(p.flip_) {}

    void Fill(Rect px, Color c) { r_.FillRect(flip_, Up(px), c); }
    void FillRef(Rect ref, Color c) { Fill(f_.ToTarget(ref), c); }
    void FrameRef(Rect ref, float thickness, Color c) {
        Rect p = f_.ToTarget(ref);
        // At least one pixel, so a thin frame stays visible on a small target: thickness 2 at
        // scale 0.25 would be half a pixel.
        float t = std::max(1.f, thickness * f_.scale);
        Fill({p.x, p.y, p.w, t}, c);
        Fill({p.x, p.y + p.h - t, p.w, t}, c);
        Fill({p.x, p.y, t, p.h}, c);
        Fill({p.x + p.w - t, p.y, t, p.h}, c);
    }
    void Sprite(const std::string& name, Rect ref, Color tint = {}) {
        Rect p = f_.ToTarget(ref);
        if (SDL_Texture* t = r_.sprites().Get(name, p.w, p.h))
            r_.DrawTexture(t, flip_, Up(p), {0, 0, 1, 1}, tint);
    }
    // Text centred on a reference point.
    void Text(const std::string& text, Vec2 centre, float size, bool bold, Color c) {
        int px = std::max(1, static_cast<int>(std::lround(size * f_.scale)));
        TextCache::Rendered t = r_.text().Get(text, px, bold, 0, TextCache::Align::Center);
        if (!t.texture) return;
        Rect at = f_.ToTarget({centre.x, centre.y, 0, 0});
        Rect p{at.x - t.w / 2.f, at.y - t.h / 2.f, float(t.w), float(t.h)};
        r_.DrawTexture(t.texture, flip_, Up(p), {0, 0, 1, 1}, c);
    }

  private:
    // Turns a y-down rect into the y-up one that flip_ expects. In a target 720 high, a rect at y
    // 0 and 75 high becomes y 645, and flip_ puts its edges back at 75 and 0.
    Rect Up(Rect px) const { return {px.x, f_.h - px.y - px.h, px.w, px.h}; }
    Renderer& r_;
    const Frame& f_;
    Affine flip_;
};

void PaintBanner(Painter& p, const Frame& f) {
    // Drawn in a frame whose reference origin is the banner's own corner.
    Rect px = AdOverlay::BannerPixels(f.w, f.h);
    // A copy with only the corner moved: w, h and scale stay, because Up needs the target's full
    // height to agree with the flip_ taken from p.
    Frame band = f;
    band.x = px.x;
    band.y = px.y;
    Painter bp(p, band);
    Rect b{0, 0, 480, 75};
    bp.FillRef(b, Rgb(255, 255, 255));
    bp.FrameRef(b, 2, Rgb(150, 156, 166));
    // The "Ad" badge a real banner carries in its corner.
    bp.FillRef({b.x + 6, b.y + 6, 34, 20}, kBadge);
    bp.Text("Ad", {b.x + 23, b.y + 16}, 13, true, kInk);
    bp.Text("Test ad", {b.x + b.w / 2, b.y + b.h / 2 - 7}, 30, true, kInk);
    bp.Text("Banner placeholder", {b.x + b.w / 2, b.y + b.h / 2 + 22}, 15, false, kMuted);
}

void PaintFullScreen(Painter& p, const Frame& f, const AdNetwork::Screen& s) {
    p.Fill({0, 0, float(f.w), float(f.h)}, kShade);
    Rect card{260, 150, 760, 420};
    p.FillRef(card, kCard);
    p.FillRef({card.x + 24, card.y + 24, 64, 34}, kBadge);
    p.Text("Ad", {card.x + 56, card.y + 41}, 22, true, kInk);
    p.Text("Test ad", {640, 255}, 72, true, kInk);
    const bool video = s.fullScreen == FullScreen::RewardedVideo;
    p.Text(video ? "Rewarded video" : "Interstitial", {640, 325}, 34, false, kMuted);
    if (!video) {
        p.Text("A placeholder for a full-screen advertisement.", {640, 420}, 24, false, kMuted);
        p.Text("Close it to go back to the game.", {640, 456}, 24, false, kMuted);
    } else {
        // The countdown, as a bar filling up and the seconds left.
        double length = std::max(0.001, AdNetwork::videoLength());
        // The share of the video already played, limited to 0..1. With a length of 30 and 12
        // seconds left it is 0.6, a bar 336 wide out of 560.
        float done = s.rewarded ? 1.f : float(std::clamp(1 - s.secondsLeft / length, 0.0, 1.0));
        Rect bar{360, 400, 560, 26};
        p.FillRef(bar, Rgb(214, 208, 194));
        p.FillRef({bar.x, bar.y, bar.w * done, bar.h}, kAccent);
        // Rounding up shows 0.2 seconds left as 1; the small subtraction keeps 3.0000001 from
        // reading as 4.
        std::string line =
            s.rewarded ? "Reward earned - close the ad to collect it"
                       : "Reward in " + std::to_string(int(std::ceil(s.secondsLeft - 1e-6))) + " s";
        p.Text(line, {640, 476}, 30, true, s.rewarded ? kAccent : kInk);
        if (!s.rewarded) p.Text("Closing now gives no reward", {640, 520}, 20, false, kMuted);
    }
    Rect close = AdOverlay::CloseButtonRect();
    p.Sprite("button_round_red", close);
    p.Sprite("icon_close", {close.x + 16, close.y + 16, close.w - 32, close.h - 32});
}

// Back from the background in a timed round: the game as it was, dimmed,
// until the player taps.
void PaintGoOn(Painter& p, const Frame& f) {
    p.Fill({0, 0, float(f.w), float(f.h)}, Rgb(14, 20, 28, 0.62f));
    Rect card{390, 250, 500, 220};
    p.FillRef(card, kCard);
    p.FrameRef(card, 4, kAccent);
    p.Text("Paused", {640, 318}, 56, true, kInk);
    p.Text("Tap to go on", {640, 404}, 34, false, kMuted);
}

}  // namespace

// Uses the frame's scale but not its offset, so on a tall target the banner stays at the very top.
// At 720 x 1280 the scale is 0.5625, giving x 225, width 270 and height about 42.
Rect AdOverlay::BannerPixels(int w, int h) {
    float scale = Frame::Of(w, h).scale;
    return {(w - 480 * scale) / 2, 0, 480 * scale, 75 * scale};
}

Rect AdOverlay::CloseButtonRect() {
    return {kRefW - 96, 20, 76, 76};
}

void AdOverlay::BeginFrame() {
    Frame f = Frame::Of(Screen::width(), Screen::height());
    Vec2 at = f.ToReference(Input::mousePosition());
    AdNetwork::Screen s = AdNetwork::screen();
    bool covered = s.fullScreen != FullScreen::None;

    // The player's side.
    if (covered) {
        if (Input::GetMouseButtonDown()) closePressed_ = Inside(CloseButtonRect(), at);
        if (Input::GetBackKeyDown() ||
            (Input::GetMouseButtonUp() && closePressed_ && Inside(CloseButtonRect(), at))) {
            AdNetwork::CloseFullScreen();
            closePressed_ = false;
        }
    } else if (s.banner) {
        Rect banner = BannerPixels(f.w, f.h);
        Vec2 px = Input::mousePosition();
        if (Input::GetMouseButtonDown() && Inside(banner, px)) bannerPressed_ = true;
        if (bannerPressed_ && Input::GetMouseButtonUp()) {
            if (Inside(banner, px)) AdNetwork::ClickBanner();
            bannerPressed_ = false;
            Input::Consume();
        }
    }

    // Out of sight the game stands still; back in a timed round, it waits
    // for a tap (its release) or the submit key, which go no further.
    const bool held = Platform::hidden() || Platform::waitingToGoOn();
    if (!covered && !Platform::hidden() && Platform::waitingToGoOn()) {
        if (Input::GetMouseButtonDown()) goOnPressed_ = true;
        if ((goOnPressed_ && Input::GetMouseButtonUp()) || Controls::SubmitDown()) {
            Platform::GoOn();
            goOnPressed_ = false;
        }
    }
    if (!Platform::waitingToGoOn()) goOnPressed_ = false;

    World* world = this->world();
    // No ad time passes while the game is away.
    AdNetwork::Advance(world && !Platform::hidden() ? world->time().deltaTime : 0);
    // The game waits behind a full-screen ad, as it would in the background
    // on a phone; the outcome of the ad reaches it in the first frame after.
    if (world) world->SetSuspended(AdNetwork::screen().fullScreen != FullScreen::None || held);
    // The banner's band is its own: the screen canvases lay out below it.
    Screen::SetTopInset(AdNetwork::screen().banner ? BannerPixels(f.w, f.h).h : 0);

    // The game gets nothing of what the ads took.
    if (covered || bannerPressed_ || held) Input::Consume();
    if (covered || held) Controls::Consume();
    if (!covered) closePressed_ = false;
}

void AdOverlay::Paint(Renderer& r) const {
    AdNetwork::Screen s = AdNetwork::screen();
    const bool goOn = Platform::waitingToGoOn();
    if (!s.banner && s.fullScreen == FullScreen::None && !goOn) return;
    Frame f = Frame::Of(r.width(), r.height());
    Painter p(r, f);
    if (s.fullScreen != FullScreen::None)
        PaintFullScreen(p, f, s);
    else if (s.banner)
        PaintBanner(p, f);
    if (goOn && s.fullScreen == FullScreen::None) PaintGoOn(p, f);
}

}  // namespace eng
