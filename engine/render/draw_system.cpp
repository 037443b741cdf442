#include "engine/render/draw_system.h"

#include <algorithm>
#include <cassert>
#include <tuple>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/drawable.h"

namespace eng {

DrawSystem::DrawSystem(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {
    assert(renderer_ && "DrawSystem needs a renderer");
}

void DrawSystem::Draw() {
    if (onDemand_) {
        stale_ = true;
        return;
    }
    Render();
}

Renderer& DrawSystem::LatestFrame() {
    // The mark starts out true, so a call before the first Draw renders as well.
    if (stale_) Render();
    return *renderer_;
}

std::vector<DrawSystem::Drawn> DrawSystem::Map(bool texts) {
    std::vector<Drawn> map;
    renderer_->SetMap(&map, true);
    Render(&map);
    if (!texts) {  // the same frame again without its labels
        std::vector<Drawn> bare;
        renderer_->SetMap(&bare, false);
        Render(&bare);
    }
    renderer_->SetMap(nullptr, true);
    stale_ = true;  // the next picture wanted is the whole frame again
    return map;
}

void DrawSystem::Render(std::vector<Drawn>* map) {
    stale_ = false;
    World* world = this->world();
    Camera* cam = world ? Camera::main(*world) : nullptr;
    renderer_->BeginFrame(cam ? cam->backgroundColor : Color{0, 0, 0, 1});
    int w = renderer_->width(), h = renderer_->height();
    DrawContext ctx{*renderer_, cam ? cam->DrawMatrix(w, h) : OrthoView({0, 0}, 5, w, h), w, h};

    struct Item {
        bool overlay;
        int layer, order;
        std::uint64_t serial;
        std::size_t index;  // component position on its object
        Drawable* d;
    };
    std::vector<Item> items;
    if (world) {
        for (Component* c : world->ComponentsOf<Drawable>()) {
            if (c->destroyed()) continue;
            Object& o = c->gameObject();
            auto* d = ComponentCast<Drawable>(c);
            if (!o.activeInHierarchy() || !d->Visible()) continue;
            const auto& comps = o.components();
            std::size_t i = 0;
            while (i < comps.size() && comps[i].get() != c) ++i;
            bool overlay = d->IsOverlay();
            items.push_back({overlay, overlay ? 0 : d->SortingLayerIndex(), d->SortingOrder(),
                             o.serial(), i, d});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return std::tie(a.overlay, a.layer, a.order, a.serial, a.index) <
               std::tie(b.overlay, b.layer, b.order, b.serial, b.index);
    });
    for (const Item& it : items) {
        if (!map || it.d->MapsItsParts()) {
            it.d->Draw(ctx);
            renderer_->SetClip(nullptr);
            continue;
        }
        Drawn entry;
        entry.path = it.d->gameObject().path();
        entry.type = it.d->TypeName();
        renderer_->OpenTally();
        it.d->Draw(ctx);
        entry.rect = renderer_->CloseTally();
        renderer_->SetClip(nullptr);
        if (entry.rect.w > 0) map->push_back(std::move(entry));
    }
    drawn_ = items.size();
    for (const auto& paint : topLayers_) {
        if (map) renderer_->OpenTally();
        paint(*renderer_);
        if (map) {
            SDL_Rect r = renderer_->CloseTally();
            if (r.w > 0) map->push_back({"", "TopLayer", r, "", 0});
        }
    }
    renderer_->EndFrame();
}

}  // namespace eng
