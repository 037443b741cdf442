// Draws the world each frame (the world's Draw phase): clears with the main
// camera's background colour, draws every visible Drawable in sorting order,
// then the overlays, and shows the frame (window) or keeps it (headless).
//
//   auto& draw = world.AddSystem<DrawSystem>(Renderer::CreateHeadless());
//   ... world.Frame(dt) ...
//   draw.renderer().SavePng("shot.png");
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace eng {

class DrawSystem : public System {
  public:
    explicit DrawSystem(std::unique_ptr<Renderer> renderer);
    Renderer& renderer() { return *renderer_; }

    void Draw() override;

    // A headless run that nobody watches needs no pictures. On demand, a
    // frame's Draw only marks the picture stale, and LatestFrame draws the
    // present state when a picture is wanted (a screenshot between frames).
    void SetOnDemand(bool onDemand) { onDemand_ = onDemand; }
    // The renderer holding the latest frame, drawn now if it was stale.
    Renderer& LatestFrame();
    // Painted over everything, in the order added, before the frame is
    // shown (the ads of the ad network).
    void AddTopLayer(std::function<void(Renderer&)> paint) {
        topLayers_.push_back(std::move(paint));
    }
    // What the present state draws where, for tests that measure the
    // pictures: each drawn component's object path, type and pixel bounds
    // (a canvas's elements each, the top layers as "TopLayer"), in drawing
    // order. With `texts` false the picture the renderer holds afterwards is
    // the same frame without its labels (they are still listed), so a
    // label's pixels can be told from what lies behind it.
    using Drawn = Renderer::Drawn;
    std::vector<Drawn> Map(bool texts);

    // Drawables drawn in the last frame.
    std::size_t drawnCount() const { return drawn_; }

    // The world's draw system, if it has one.
    static DrawSystem* Of(World& world) { return world.FindSystem<DrawSystem>(); }

  private:
    void Render(std::vector<Drawn>* map = nullptr);

    std::unique_ptr<Renderer> renderer_;
    std::vector<std::function<void(Renderer&)>> topLayers_;
    std::size_t drawn_ = 0;
    bool onDemand_ = false;
    bool stale_ = true;
};

}  // namespace eng
