/*
 * Turns the pointer's state into button presses, clicks and scroll drags once a frame. BeginFrame
 * fits and lays out the canvases and clamps idle scroll views first, so the hit tests after it see
 * this frame's rects. Raycast then picks the graphic, and the button and view found above it are
 * held in handles from the press to the release. The canvas and view lists are kept between frames
 * and gathered again when the world's change counters, or a canvas's sort key, no longer match.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <tuple>

#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/render/sorting.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_walk.h"

namespace eng {

std::vector<Canvas*> UiSystem::CanvasesFrontToBack(World& world) {
    // Returned by value, so the caller's list stays as it was when the kept one is gathered again.
    if (UiSystem* ui = world.FindSystem<UiSystem>()) return ui->KeptCanvases(world);
    return GatherCanvases(world);
}

bool UiSystem::Kept::holds(const World& world) const {
    return valid && hierarchy == world.hierarchyChanges() &&
           components == world.componentChanges();
}

void UiSystem::Kept::take(const World& world) {
    valid = true;
    hierarchy = world.hierarchyChanges();
    components = world.componentChanges();
}

const std::vector<Canvas*>& UiSystem::KeptCanvases(World& world) {
    // Which canvases count depends only on activity, parents and components;
    // their order also on each one's sort key. With fewer than two there is
    // no order, and the layer is not looked up (as the sort would not).
    bool holds = canvasesKept_.holds(world);
    // The counters are compared first, so the kept pointers are followed only while they match.
    // canvasKeys_ runs parallel to canvases_.
    for (std::size_t i = 0; holds && canvases_.size() > 1 && i < canvases_.size(); ++i) {
        const Canvas& c = *canvases_[i];
        const SortKey& k = canvasKeys_[i];
        holds = c.IsOverlay() == k.overlay && c.sortingOrder == k.order &&
                (k.overlay || c.SortingLayerIndex() == k.layer);
    }
    if (holds) return canvases_;
    canvases_ = GatherCanvases(world);
    canvasKeys_.clear();
    for (Canvas* c : canvases_) {
        bool overlay = c->IsOverlay();
        canvasKeys_.push_back({overlay,
                               !overlay && canvases_.size() > 1 ? c->SortingLayerIndex() : 0,
                               c->sortingOrder});
    }
    canvasesKept_.take(world);
    return canvases_;
}

const std::vector<ScrollRect*>& UiSystem::KeptViews(World& world) {
    if (viewsKept_.holds(world)) return views_;
    views_.clear();
    for (Component* comp : world.ComponentsOf<ScrollRect>()) {
        if (comp->destroyed()) continue;
        Object& o = comp->gameObject();
        auto* s = ComponentCast<ScrollRect>(comp);
        // An object with two scroll views enters once, by its first. Whether the view is enabled
        // is not part of the counters' check here, so BeginFrame asks that each frame.
        if (o.GetComponent<ScrollRect>() == s && o.activeInHierarchy()) views_.push_back(s);
    }
    std::stable_sort(views_.begin(), views_.end(), [](ScrollRect* a, ScrollRect* b) {
        return a->gameObject().serial() < b->gameObject().serial();
    });
    viewsKept_.take(world);
    return views_;
}

std::vector<Canvas*> UiSystem::GatherCanvases(World& world) {
    std::vector<Canvas*> out;
    // The first canvas of each active object; the sort below fixes the order.
    for (Component* comp : world.ComponentsOf<Canvas>()) {
        if (comp->destroyed()) continue;
        Object& o = comp->gameObject();
        if (!o.activeInHierarchy()) continue;  // most are: asked first, as it is cheap
        auto* c = ComponentCast<Canvas>(comp);
        if (o.GetComponent<Canvas>() != c) continue;
        if (c->Visible()) out.push_back(c);
    }
    // The reverse of the drawing order: overlays last drawn, so first here.
    auto key = [](Canvas* c) {
        // Compared left to right: an overlay of order 0 comes before a world canvas of order 50,
        // since true > false decides first. Between equal orders the higher serial wins.
        bool overlay = c->IsOverlay();
        return std::make_tuple(overlay, overlay ? 0 : c->SortingLayerIndex(), c->sortingOrder,
                               c->gameObject().serial());
    };
    std::stable_sort(out.begin(), out.end(), [&](Canvas* a, Canvas* b) { return key(a) > key(b); });
    return out;
}

Graphic* UiSystem::Raycast(World& world, Vec2 screen) {
    for (Canvas* canvas : CanvasesFrontToBack(world)) {
        Graphic* top = nullptr;
        ui_detail::Walk(*canvas, [&](const ui_detail::Visit& v) {
            if (!v.graphic.raycastTarget) return;
            if (v.clip) {
                // The cast drops the fraction: x = 99.7 tests as pixel 99, inside a clip spanning
                // 0 to 100, while 100.0 is outside.
                SDL_Point p{static_cast<int>(screen.x), static_cast<int>(screen.y)};
                if (!SDL_PointInRect(&p, v.clip)) return;
            }
            Vec2 local = v.toScreen.Inverse().Apply(screen);
            if (v.graphic.HitTest(local)) top = &v.graphic;  // later ones lie on top
        });
        if (top) return top;
    }
    return nullptr;
}

void UiSystem::BeginFrame() {
    World* w = world();
    if (!w) return;
    // By index: nothing here changes what counts, so the list stays as it is.
    const std::vector<Canvas*>& canvases = KeptCanvases(*w);
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        // A screen without a size yet falls back to the reference size. The fit precedes the
        // layout, which works from the canvas's rect.
        c->FitToScreen(Screen::width() > 0 ? Screen::width() : Screen::kReferenceWidth,
                       Screen::height() > 0 ? Screen::height() : Screen::kReferenceHeight);
        RebuildLayout(c->transform());
    }
    const std::vector<ScrollRect*>& views = KeptViews(*w);
    for (std::size_t i = 0; i < views.size(); ++i)
        if (ScrollRect* s = views[i]; !s->destroyed() && s->enabled() && !s->dragging()) s->Clamp();

    Vec2 pos = Input::mousePosition();
    if (Input::GetMouseButtonDown()) {
        // A press whose release never arrived is undone here, or its button would stay pressed.
        if (Button* old = pressed_.get()) old->SetPressed(false);
        pressed_.reset();
        scroll_.reset();
        dragging_ = false;
        pressPos_ = pos;
        if (Graphic* hit = Raycast(*w, pos)) {
            // The nearest enabled button decides: if it is not interactable, the press does not
            // pass on to one further up.
            Button* b = FindInParents<Button>(hit->gameObject());
            if (b && b->interactable) {
                b->SetPressed(true);
                pressed_ = b;
            }
            scroll_ = FindInParents<ScrollRect>(hit->gameObject());
        }
    }
    // The release frame counts too, so the last movement still reaches the view.
    if (Input::GetMouseButton() || Input::GetMouseButtonUp()) {
        if (ScrollRect* s = scroll_.get()) {
            // With a threshold of 10, a press at (100, 100) becomes a drag at (106, 108), exactly
            // 10 away. It begins from the press position, so the view is told of the whole
            // distance.
            if (!dragging_ && Distance(pos, pressPos_) >= dragThreshold) {
                dragging_ = true;
                s->BeginDrag(pressPos_);
                // A drag is not a click.
                if (Button* b = pressed_.get()) b->SetPressed(false);
                pressed_.reset();
            }
            if (dragging_) s->Drag(pos);
        }
    }
    if (Input::GetMouseButtonUp()) {
        // All press state is cleared before Click runs, so a handler finds none left over. Leaving
        // the button and coming back still clicks, unless a drag began meanwhile.
        Button* b = pressed_.get();
        pressed_.reset();
        if (ScrollRect* s = scroll_.get()) s->EndDrag();
        scroll_.reset();
        dragging_ = false;
        if (b) {
            b->SetPressed(false);
            Graphic* hit = Raycast(*w, pos);
            if (hit && FindInParents<Button>(hit->gameObject()) == b) b->Click();
        }
    }
}

}  // namespace eng
