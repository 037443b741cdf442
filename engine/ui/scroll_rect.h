// A scroll view: this object's rect is the view; `content` (a child rect)
// moves under it when dragged, kept so that it covers the view (or, when
// smaller, sits at the view's top-left). The view clips what lies below it.
//
// The UiSystem starts a drag when the pointer, pressed on the view or
// anything in it, moves beyond its drag threshold; a drag cancels the click
// of the button that was pressed.
#pragma once

#include "engine/core/reflect.h"

namespace eng {

class ScrollRect : public Component {
    PLONK_COMPONENT(ScrollRect)
  public:
    Handle<Object> content;
    bool horizontal = false;
    bool vertical = true;
    bool clip = true;

    // Pointer positions in target pixels.
    void BeginDrag(Vec2 screen);
    void Drag(Vec2 screen);
    void EndDrag();
    bool dragging() const { return dragging_; }
    // Pulls the content back inside its limits (after layout, every frame).
    void Clamp();

    static void Reflect(TypeBuilder<ScrollRect>& t);

  private:
    bool dragging_ = false;
    Vec2 startPointer_, startAnchored_;
};

}  // namespace eng
