/*
 * Works out a size of the wanted aspect from the parent's rect and centres it there, skipping
 * parents without a rect or room.
 */
#include "engine/ui/aspect_ratio_fitter.h"

#include <algorithm>

#include "engine/core/object.h"

namespace eng {

void AspectRatioFitter::Apply() {
    Transform* parent = transform().parent();
    if (aspectMode == AspectMode::None || !parent || !parent->isRect()) return;
    Vec2 room = parent->size();
    if (room.x <= 0 || room.y <= 0) return;
    float ratio = std::max(aspectRatio, 1e-4f);
    // Height-led when the parent is wider (envelope) or narrower (fit) than the aspect.
    bool heightLed = (room.x / room.y > ratio) == (aspectMode == AspectMode::FitInParent);
    // For a 1600 x 720 parent and a 16:9 ratio, fitting leads by height and gives 1280 x 720,
    // while enveloping leads by width and gives 1600 x 900.
    Vec2 size = heightLed ? Vec2{room.y * ratio, room.y} : Vec2{room.x, room.x / ratio};
    Transform& t = transform();
    if (!t.isRect()) t.MakeRect();
    t.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    t.SetPivot({0.5f, 0.5f});
    t.SetSizeDelta(size);
}

void AspectRatioFitter::Reflect(TypeBuilder<AspectRatioFitter>& t) {
    t.Field("aspectMode", &AspectRatioFitter::aspectMode);
    t.Field("aspectRatio", &AspectRatioFitter::aspectRatio);
}

PLONK_REGISTER(AspectRatioFitter)

}  // namespace eng
