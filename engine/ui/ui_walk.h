// The walk over a canvas tree shared by drawing and hit-testing: active
// objects depth first, parents before children, siblings in order (the
// drawing order). Scroll views clip what lies below them. Internal to ui.
#pragma once

#include <functional>

#include <SDL2/SDL.h>

#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace eng::ui_detail {

struct Visit {
    Graphic& graphic;
    const Affine& toScreen;  // graphic's local units -> pixels
    const SDL_Rect* clip;    // pixels, or nullptr
};

// Calls fn for every enabled graphic of the canvas tree, in drawing order,
// after bringing button looks and layouts up to date. `view`, when given,
// replaces the canvas's own world -> pixels mapping (drawing a world-space
// canvas with the camera's drawing offset; hit tests keep the exact one).
void Walk(Canvas& canvas, const std::function<void(const Visit&)>& fn,
          const Affine* view = nullptr);

// Pixel bounds of t's rect.
// The axis-aligned bounds of r under m.
Rect Bounds(const Affine& m, Rect r);
// The same, rounded out to whole pixels.
SDL_Rect ScreenBounds(const Affine& toScreen, Rect r);

}  // namespace eng::ui_detail
