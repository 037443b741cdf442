/*
 * Refits the object's scale to the main camera's view on Awake and on every Update, so a changed
 * window or camera size is picked up by the next Update.
 */
#include "engine/render/camera_cover.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

namespace eng {

void CameraCover::Apply() {
    auto* sprite = gameObject().GetComponent<SpriteRenderer>();
    Camera* cam = Camera::main();
    if (!sprite || !cam) return;
    Vec2 drawn = sprite->DrawSize();
    // Leaves the last scale in place, and avoids dividing by zero below.
    if (drawn.x <= 0 || drawn.y <= 0) return;
    int w = 0, h = 0;
    Screen::SizeOrReference(w, h);
    float viewH = 2 * ViewHalfHeight(cam->orthographicSize, cam->referenceAspect, w, h);
    float viewW = viewH * static_cast<float>(w) / static_cast<float>(h);
    // The larger ratio wins so that neither side falls short: a 10x10 sprite in a 16x10 view gets
    // 1.6.
    float k = std::max({1.0f, viewW / drawn.x, viewH / drawn.y});
    transform().SetLocalScale({k, k, 1});
}

void CameraCover::Reflect(TypeBuilder<CameraCover>& t) {
    // The factor last applied, for tests and the dump.
    t.Property("scale", [](const CameraCover& c) { return c.transform().localScale().x; });
}

PLONK_REGISTER(CameraCover)

}  // namespace eng
