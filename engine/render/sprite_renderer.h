// Draws an SVG sprite with its object's world placement (position,
// rotation about z, scale), centred on the object.
#pragma once

#include <string>

#include "engine/core/reflect.h"
#include "engine/render/drawable.h"

namespace eng {

class SpriteRenderer : public Drawable {
    PLONK_COMPONENT(SpriteRenderer)
  public:
    Sprite sprite;
    Color color;      // tint and alpha
    Vec2 size{0, 0};  // world units before scale; 0: 1 unit high, width from the file
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    // The drawn size in world units before the object's scale (0 when the
    // sprite cannot be read and no size is set).
    Vec2 DrawSize() const;

    int SortingLayerIndex() const override;
    int SortingOrder() const override { return sortingOrder; }
    void Draw(DrawContext& ctx) override;

    static void Reflect(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace eng
