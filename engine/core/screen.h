// The size of what the game draws into, in pixels: the window's drawable
// size, or the off-screen target's (1280x720) in headless runs.
#pragma once

namespace eng {

class Screen {
  public:
    static int width();
    static int height();
    static void SetSize(int width, int height);
};

}  // namespace eng
