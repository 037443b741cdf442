/*
 * Moves a content object behind a fixed view by changing its anchored position. A drag runs from
 * BeginDrag through Drag calls to EndDrag, and each move ends in Clamp, which pulls the content
 * back to the view's edges. Without content the calls leave positions alone.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_walk.h"

namespace eng {

using ui_detail::Bounds;

void ScrollRect::BeginDrag(Vec2 screen) {
    Object* c = content.get();
    if (!c) return;
    dragging_ = true;
    startPointer_ = screen;
    startAnchored_ = c->transform().anchoredPosition();
}

void ScrollRect::Drag(Vec2 screen) {
    Object* c = content.get();
    Canvas* canvas = Canvas::Of(transform());
    if (!dragging_ || !c || !canvas) return;
    Transform* parent = c->transform().parent();
    if (!parent) return;
    // The pointer's move in the units of the content's parent.
    Vec2 d = canvas->LocalToScreen(*parent).Inverse().ApplyVector(screen - startPointer_);
    // Starts from the position saved at BeginDrag, not the current one, so corrections made by
    // Clamp do not build up and the content follows the pointer again once it returns from past an
    // edge.
    Vec2 p = startAnchored_;
    if (horizontal) p.x += d.x;
    if (vertical) p.y += d.y;
    c->transform().SetAnchoredPosition(p);
    Clamp();
}

void ScrollRect::EndDrag() {
    dragging_ = false;
}

void ScrollRect::Clamp() {
    Object* c = content.get();
    if (!c) return;
    Transform& ct = c->transform();
    Transform* parent = ct.parent();
    if (!parent) return;
    // Everything in the parent's units.
    Affine toParent = parent->worldMatrix().Inverse();
    Rect view = Bounds(toParent * transform().worldMatrix(), transform().rect());
    Rect box = Bounds(toParent * ct.worldMatrix(), ct.rect());
    Vec2 shift;
    if (horizontal) {
        // Content no wider than the view is held at the left edge; wider content may leave no gap
        // on either side.
        if (box.w <= view.w || box.x > view.x)
            shift.x = view.x - box.x;
        else if (box.x + box.w < view.x + view.w)
            shift.x = view.x + view.w - (box.x + box.w);
    }
    if (vertical) {
        float top = box.y + box.h, viewTop = view.y + view.h;
        // Short content sticks to the top. With a view from 0 to 100 and content 300 high, a box.y
        // of 20 gives a shift of -20, while -150 needs none.
        if (box.h <= view.h || top < viewTop)
            shift.y = viewTop - top;
        else if (box.y > view.y)
            shift.y = view.y - box.y;
    }
    if (shift.x != 0 || shift.y != 0) ct.SetAnchoredPosition(ct.anchoredPosition() + shift);
}

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content);
    t.Field("horizontal", &ScrollRect::horizontal);
    t.Field("vertical", &ScrollRect::vertical);
    t.Field("clip", &ScrollRect::clip);
}

PLONK_REGISTER(ScrollRect)

}  // namespace eng
