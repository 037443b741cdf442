// A thick line strip through world points (or points local to the object
// when useWorldSpace is off), with round joins and ends, as for rubber
// bands. Switch it on and off with the component's enabled flag.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/drawable.h"

namespace eng {

class LineRenderer : public Drawable {
    PLONK_COMPONENT(LineRenderer)
  public:
    std::vector<Vec3> positions;
    float width = 0.1f;  // world units
    Color color;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with (0, 0, 0) points or drops trailing ones.
    void SetPositionCount(int n);
    // Out-of-range indices are ignored.
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;

    int SortingLayerIndex() const override;
    int SortingOrder() const override { return sortingOrder; }
    void Draw(DrawContext& ctx) override;

    static void Reflect(TypeBuilder<LineRenderer>& t);
};

}  // namespace eng
