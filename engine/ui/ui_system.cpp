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
    for (Canvas* c : CanvasesFrontToBack(*w)) {
        c->FitToScreen(Screen::width() > 0 ? Screen::width() : Screen::kReferenceWidth,
                       Screen::height() > 0 ? Screen::height() : Screen::kReferenceHeight);
        RebuildLayout(c->transform());
    }
    // The first scroll view of each active object, in creation order.
    std::vector<ScrollRect*> views;
    for (Component* comp : w->ComponentsOf<ScrollRect>()) {
        if (comp->destroyed()) continue;
        Object& o = comp->gameObject();
        auto* s = ComponentCast<ScrollRect>(comp);
        if (o.GetComponent<ScrollRect>() == s && o.activeInHierarchy()) views.push_back(s);
    }
    std::stable_sort(views.begin(), views.end(), [](ScrollRect* a, ScrollRect* b) {
        return a->gameObject().serial() < b->gameObject().serial();
    });
    for (ScrollRect* s : views)
        if (!s->destroyed() && s->enabled() && !s->dragging()) s->Clamp();

    Vec2 pos = Input::mousePosition();
    if (Input::GetMouseButtonDown()) {
        if (Button* old = pressed_.get()) old->SetPressed(false);
        pressed_.reset();
        scroll_.reset();
        dragging_ = false;
        pressPos_ = pos;
        if (Graphic* hit = Raycast(*w, pos)) {
            Button* b = FindInParents<Button>(hit->gameObject());
            if (b && b->interactable) {
                b->SetPressed(true);
                pressed_ = b;
            }
            scroll_ = FindInParents<ScrollRect>(hit->gameObject());
        }
    }
    if (Input::GetMouseButton() || Input::GetMouseButtonUp()) {
        if (ScrollRect* s = scroll_.get()) {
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
