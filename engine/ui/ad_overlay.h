// The ads of the simulated network (engine/platform/ad_network.h) as the
// player sees them, drawn over everything the game draws: a "Test ad" banner
// in its own band along the top edge of the window, a full-screen
// interstitial, and a rewarded "video" that counts down before it pays. Each
// full-screen ad has a close button. While the banner shows, its band is the
// screen's top inset (Screen::SetTopInset), so screen canvases lay out below
// it and nothing the player reads or presses lies under the ad.
//
// Add it to the world right after the input system. Each frame it first lets
// the player act on the ads (the close button, the back key, a tap on the
// banner), then lets network time pass (AdNetwork::Advance, which delivers
// the network's events), and then takes this frame's input away from the game
// while a full-screen ad covers it, and a press that lands on the banner.
// While a full-screen ad shows, the world is suspended (World::SetSuspended),
// and so it is while the app is out of sight (Platform::SetHidden) and, back
// in a timed round, until the player taps to go on over a "Paused" card.
// The draw system paints it last (Paint, through DrawSystem::AddTopLayer).
#pragma once

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace eng {

class Renderer;

class AdOverlay : public System {
  public:
    void BeginFrame() override;
    void Paint(Renderer& r) const;

    // The banner in pixels of a w x h target (origin top-left, y down):
    // 480 x 75 of the 1280x720 reference, scaled as the reference is, at the
    // centre of the top edge.
    static Rect BannerPixels(int w, int h);
    // A full-screen ad's close button, top right, in pixels of the 1280x720
    // reference (origin top-left, y down).
    static Rect CloseButtonRect();

  private:
    bool closePressed_ = false;   // a press began on the close button
    bool bannerPressed_ = false;  // a press began on the banner
    bool goOnPressed_ = false;    // a press began while waiting to go on
};

}  // namespace eng
