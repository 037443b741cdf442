/*
 * Fits a canvas to the draw target, works out the matrices that carry its objects to pixels, and
 * walks its tree to draw it. Draw hands a callback to ui_detail::Walk, which sizes the canvas,
 * rebuilds the layout, picks the root matrix and then visits enabled graphics depth first, parents
 * before children. Sizing has to come first, because WorldToScreen derives its scale from the
 * canvas rect. The top inset held by Screen enters the scale, the rect height and the pixel
 * offset, so those three must stay in agreement.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sorting.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_walk.h"

namespace eng {

void Canvas::Awake() {
    if (!transform().isRect()) transform().MakeRect();
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        int w, h;
        Screen::SizeOrReference(w, h);
        FitToScreen(w, h);
    }
}

// The tighter axis decides. With a 1280x720 reference, a 1600x720 target without inset gives
// min(1.25, 1) = 1; a 1280x720 target with an inset of 75 gives min(1, 645 / 720), about 0.896.
float Canvas::ScaleFor(int w, int h) const {
    if (renderMode != RenderMode::ScreenSpaceOverlay) return 1;
    // A floor of 1 keeps a zero or negative reference size from breaking the division.
    float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
    float below = static_cast<float>(h) - Screen::topInset();
    return std::min(static_cast<float>(w) / rw, below / rh);
}

float Canvas::scaleFactor() const {
    int w, h;
    Screen::SizeOrReference(w, h);
    return ScaleFor(w, h);
}

void Canvas::FitToScreen(int w, int h) {
    if (renderMode != RenderMode::ScreenSpaceOverlay) return;
    float s = ScaleFor(w, h);
    Transform& t = transform();
    if (!t.isRect()) t.MakeRect();
    t.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    float below = static_cast<float>(h) - Screen::topInset();
    // The axis that did not set the scale gets the spare room: 1600x720 at scale 1 makes the rect
    // 1600x720 units, wider than the reference.
    t.SetSizeDelta({static_cast<float>(w) / s, below / s});
}

Affine Canvas::WorldToScreen(int w, int h) const {
    if (renderMode == RenderMode::WorldSpace) {
        Camera* cam = Camera::main();
        return cam ? cam->WorldToScreenMatrix(w, h) : OrthoView({0, 0}, 5, w, h);
    }
    // Canvas-local units (y up, about the pivot) -> pixels (y down, top-left);
    // the canvas fills the target below the top inset.
    Rect r = transform().rect();
    // Equals ScaleFor only once FitToScreen has run for the same w and h, since the width was set
    // to w / scale there.
    float s = static_cast<float>(w) / std::max(r.w, 1e-3f);
    // The rect's top edge, r.y + r.h, lands on pixel row topInset, and its left edge on column 0.
    Affine toPixels{s, 0, 0, -s, -r.x * s, Screen::topInset() + (r.y + r.h) * s};
    // The inverse cancels the canvas's own placement, so multiplying by an object's world matrix
    // goes through canvas units to pixels.
    return toPixels * transform().worldMatrix().Inverse();
}

Affine Canvas::LocalToScreen(const Transform& t) const {
    int w, h;
    Screen::SizeOrReference(w, h);
    return WorldToScreen(w, h) * t.worldMatrix();
}

Canvas* Canvas::Of(const Transform& t) {
    Canvas* found = nullptr;
    for (const Transform* p = &t; p; p = p->parent())
        if (auto* c = p->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

bool Canvas::isRootCanvas() const {
    for (const Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

int Canvas::SortingLayerIndex() const {
    return SortingLayers::Index(sortingLayerName);
}

void Canvas::Draw(DrawContext& ctx) {
    FitToScreen(ctx.width, ctx.height);
    // A world-space canvas is drawn as the world is (it shakes with it).
    const bool world = renderMode == RenderMode::WorldSpace && Camera::main();
    ui_detail::Walk(
        *this,
        [&](const ui_detail::Visit& v) {
            ctx.renderer.SetClip(v.clip);
            auto* map = ctx.renderer.map();
            if (!map) {
                v.graphic.DrawUi(ctx.renderer, v.toScreen);
                return;
            }
            Renderer::Drawn entry;
            entry.path = v.graphic.gameObject().path();
            entry.type = v.graphic.TypeName();
            const auto* label = ComponentCast<Text>(&v.graphic);
            // Returns before OpenTally, so each tally opened here is also closed. In this mode the
            // label is not drawn either.
            if (label && !ctx.renderer.mapTexts()) return;
            ctx.renderer.OpenTally();
            v.graphic.DrawUi(ctx.renderer, v.toScreen);
            if (label) {
                entry.text = label->text;
                entry.pixels = label->drawnPixels();
            }
            entry.rect = ctx.renderer.CloseTally();
            if (entry.rect.w > 0) map->push_back(std::move(entry));
        },
        world ? &ctx.view : nullptr);
    // The last visit may have left a scroll view's clip set, which would cut whatever is drawn
    // next.
    ctx.renderer.SetClip(nullptr);
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("sortingLayerName", &Canvas::sortingLayerName);
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

PLONK_REGISTER(Canvas)

namespace ui_detail {

// Takes all four corners, because a rotation or the y flip can make any of them the smallest or
// largest.
Rect Bounds(const Affine& m, Rect r) {
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                 m.Apply({r.x + r.w, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rounds outward so no partly covered pixel is lost: x from 10.2 to 20.5 becomes 10 with width 11.
SDL_Rect ScreenBounds(const Affine& m, Rect r) {
    Rect b = Bounds(m, r);
    int ix0 = static_cast<int>(std::floor(b.x)), iy0 = static_cast<int>(std::floor(b.y));
    return {ix0, iy0, static_cast<int>(std::ceil(b.x + b.w)) - ix0,
            static_cast<int>(std::ceil(b.y + b.h)) - iy0};
}

namespace {
// The clip is passed by value, so narrowing it affects this object's descendants but not its
// siblings. An inactive or destroyed object ends the walk for its whole subtree.
void WalkNode(Transform& t, const Affine& root, std::optional<SDL_Rect> clip,
              const std::function<void(const Visit&)>& fn) {
    Object& o = t.gameObject();
    if (!o.activeSelf() || o.destroyed()) return;
    Affine m = root * t.worldMatrix();
    const SDL_Rect* clipPtr = clip ? &*clip : nullptr;
    // Tints go first in a pass of their own, so a graphic listed before its button still draws
    // with the present colour.
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        if (auto* b = ComponentCast<Button>(c.get())) b->ApplyTint();
    }
    for (const auto& c : o.components()) {
        auto* g = ComponentCast<Graphic>(c.get());
        if (g && !g->destroyed() && g->enabled()) fn(Visit{*g, m, clipPtr});
    }
    // Comes after this object's own graphics, which therefore keep the outer clip; only the
    // children are cut to the view.
    if (auto* s = o.GetComponent<ScrollRect>(); s && s->enabled() && s->clip) {
        SDL_Rect b = ScreenBounds(m, t.rect());
        SDL_Rect out;
        if (clip) {
            // With no overlap the clip becomes an empty rect rather than nullopt, which would mean
            // unclipped.
            if (!SDL_IntersectRect(&*clip, &b, &out)) out = {b.x, b.y, 0, 0};
        } else {
            out = b;
        }
        clip = out;
    }
    // Copy: a graphic's draw never changes the tree, but keep the walk safe.
    std::vector<Transform*> children = t.children();
    for (Transform* child : children) WalkNode(*child, root, clip, fn);
}
}  // namespace

void Walk(Canvas& canvas, const std::function<void(const Visit&)>& fn, const Affine* view) {
    int w, h;
    Screen::SizeOrReference(w, h);
    canvas.FitToScreen(w, h);
    RebuildLayout(canvas.transform());
    Affine root = view ? *view : canvas.WorldToScreen(w, h);
    WalkNode(canvas.transform(), root, std::nullopt, fn);
}

}  // namespace ui_detail

}  // namespace eng
