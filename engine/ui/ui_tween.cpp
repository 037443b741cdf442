/*
 * Builds colour tweens from a getter and a setter that both reach the graphic through a handle, so
 * a graphic destroyed midway is skipped.
 */
#include "engine/ui/ui_tween.h"

namespace eng {

Tween& TweenColor(Graphic& g, Color to, double seconds) {
    Handle<Graphic> h(g);
    return Tween::Make(
        g.gameObject(), 4,
        [h] {
            Graphic* p = h.get();
            return p ? TweenValue{p->color.r, p->color.g, p->color.b, p->color.a} : TweenValue{};
        },
        [h](const TweenValue& v) {
            if (Graphic* p = h.get()) p->color = {v[0], v[1], v[2], v[3]};
        },
        TweenValue{to.r, to.g, to.b, to.a}, seconds);
}

Tween& TweenAlpha(Graphic& g, float alpha, double seconds) {
    Handle<Graphic> h(g);
    // One channel is tweened: only slot 0 carries the alpha, and the setter writes nothing else,
    // so red, green and blue can change meanwhile.
    return Tween::Make(
        g.gameObject(), 1,
        [h] {
            Graphic* p = h.get();
            return TweenValue{p ? p->color.a : 0, 0, 0, 0};
        },
        [h](const TweenValue& v) {
            if (Graphic* p = h.get()) p->color.a = v[0];
        },
        TweenValue{alpha, 0, 0, 0}, seconds);
}

}  // namespace eng
