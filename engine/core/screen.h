// The size of what the game draws into, in pixels: the window's drawable
// size, or the off-screen target's (the reference size) in headless runs.
#pragma once

namespace eng {

class Screen {
  public:
    // The reference size the game is laid out for (16:9): screen canvases
    // scale it to the target, headless runs draw into a target this size,
    // script points are its pixels.
    static constexpr int kReferenceWidth = 1280, kReferenceHeight = 720;

    static int width();
    static int height();
    static void SetSize(int width, int height);
    // The screen's size, or the reference size while there is none yet.
    static void SizeOrReference(int& w, int& h);

    // Pixels along the top edge that something drawn over the game keeps
    // for itself (an ad banner's band); screen canvases lay out below it.
    // Set by the ad overlay at the start of each frame; 0 when nothing shows.
    static float topInset();
    static void SetTopInset(float pixels);
};

}  // namespace eng
