// The size of what the game draws into, in pixels: the window's drawable
// size, or the off-screen target's (1280x720) in headless runs.
#pragma once

namespace eng {

class Screen {
  public:
    static int width();
    static int height();
    static void SetSize(int width, int height);

    // Pixels along the top edge that something drawn over the game keeps
    // for itself (an ad banner's band); screen canvases lay out below it.
    // Set by the ad overlay at the start of each frame; 0 when nothing shows.
    static float topInset();
    static void SetTopInset(float pixels);
};

}  // namespace eng
