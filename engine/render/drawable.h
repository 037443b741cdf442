// What the DrawSystem draws: sprites, line strips and canvases. Each frame
// the system gathers the visible drawables of the world, draws the world
// ones in sorting order (layer, order in layer, creation order) and then
// the overlay ones (screen canvases) by their order, over everything.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Renderer;

struct DrawContext {
    Renderer& renderer;
    Affine view;                // world units -> target pixels, from the main camera
    int width = 0, height = 0;  // target pixels
};

class Drawable : public Component {
  public:
    // Overlays are drawn after every world drawable.
    virtual bool IsOverlay() const { return false; }
    virtual int SortingLayerIndex() const = 0;
    virtual int SortingOrder() const = 0;
    // Whether it takes part in this frame (enabled, on an active object...).
    virtual bool Visible() const { return isActiveAndEnabled(); }
    // Called inside DrawSystem::Draw only; keep nothing from ctx.
    virtual void Draw(DrawContext& ctx) = 0;
    // Whether Draw adds its own parts to the renderer's map (a canvas: one
    // entry per element) instead of being one entry.
    virtual bool MapsItsParts() const { return false; }
};

}  // namespace eng
