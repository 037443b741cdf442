// Player input for one frame: the primary pointer (left mouse button or the
// first touch) and the back key (Escape, or the Android back button).
// Positions are screen pixels of the draw target, origin top-left, y down.
//
// Feeding: the window (SDL events) or the script calls the setters during the
// frame's input phase; BeginFrame() turns them into this frame's state.
#pragma once

#include "engine/core/math.h"

namespace eng {

class Input {
  public:
    // This frame's state, for game code.
    static bool GetMouseButtonDown(int button = 0);  // went down this frame
    static bool GetMouseButton(int button = 0);      // is held
    static bool GetMouseButtonUp(int button = 0);    // went up this frame
    static Vec2 mousePosition();
    static bool GetBackKeyDown();  // went down this frame

    // Feeding, between two frames.
    static void SetPointerPosition(Vec2 screen);
    static void SetPointerDown(bool down);  // a press and a release in one frame both count
    static void PressBack();
    // Starts a frame: latches what was fed since the previous call.
    static void BeginFrame();
    // Takes this frame's pointer and back key away from everything after the
    // caller (an ad covering the game). The position is kept.
    static void Consume();
    // Forgets everything (tests, scene-independent resets).
    static void Reset();
};

}  // namespace eng
