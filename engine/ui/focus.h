// The focus among buttons, for the gamepad and the keyboard. Add it to the
// world after the UiSystem.
//
// The buttons that can take the focus are those a pointer could press now:
// interactable, on an active object, and on top at their centre (a pop-up's
// dim layer hides the buttons below it). Buttons in a scroll view count
// while the view itself is on top, so a list can be walked past its edge;
// the view scrolls to keep the focused one in sight.
//
// Each frame, unless game code asked for the controls (Yield): the D-pad,
// the arrow keys or the left stick move the focus to the nearest button in
// that direction, Tab and Shift+Tab go through the buttons in reading order,
// and A, Enter or Space press the focused one. When the focused button goes
// (a panel opened over it or closed with it), the focus goes back to the
// last button focused before that is still there, else to the frontmost
// canvas's largest button, its main one.
//
// The ring is drawn only while the player uses the pad or the keyboard; the
// pointer needs none. Runs that never touch those keep the focus empty and
// cost nothing.
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace eng {

class Button;
class Renderer;
class ScrollRect;

// Marks the button a panel's focus starts on when size alone would pick
// another (a pop-up's Next rather than Home, a question's No):
//   {"type": "FocusFirst"}
class FocusFirst : public Component {
    PLONK_COMPONENT(FocusFirst)
  public:
    static void Reflect(TypeBuilder<FocusFirst>&) {}
};

class FocusSystem : public System {
  public:
    void BeginFrame() override;

    // The focused button of the current world; nullptr when none is, or
    // while game code holds the controls.
    static Button* Focused();
    // Game code: the pad and keys steer the game in the next frame, not the
    // focus (a play field with no panel open). Call it every frame it holds.
    // Tab and Shift+Tab still step out of the game to the buttons on screen
    // and round past the last (or first) back into it; while one of those
    // has the focus, Focused() names it and the game leaves the keys alone.
    // A direction, the stick or the pointer give the game its keys back.
    static void Yield();
    // Whether the ring shows now.
    bool RingVisible() const;
    // Draws the ring around the focused button, over the interface.
    void PaintRing(Renderer& r) const;

  private:
    struct Candidate {
        Button* button;
        Rect box;                    // target pixels
        int front;                   // canvas rank, 0 the frontmost
        ScrollRect* view = nullptr;  // the scroll view it lies in, if any
        bool shown = true;           // its centre inside that view
    };
    std::vector<Candidate> Candidates() const;
    void Focus(Button* b, bool remember = true);
    static std::vector<const Candidate*> ReadingOrder(const std::vector<Candidate>& all);
    void YieldNow();
    void StepOutOfGame(Vec2 step, int tab, bool submit);

    Handle<Button> focused_;
    std::vector<Handle<Button>> recent_;  // focused before, the latest last
    bool defaulted_ = false;              // the focus is the main button, not the player's choice
    bool yieldNext_ = false;
    bool yielded_ = false;
    bool tabbed_ = false;  // the game holds the controls, but Tab took the focus to a button
};

}  // namespace eng
