// Automatic layout of a rect's children, redone every frame before the
// canvas is drawn or hit-tested (so it overrides the children's anchored
// positions). Children are anchored at the group's top-left corner; their
// pivots are kept. Inactive children take no room.
#pragma once

#include "engine/core/reflect.h"

namespace eng {

class LayoutGroup : public Component {
  public:
    static constexpr const char* kTypeName = "LayoutGroup";
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;

    // Places the children inside this object's rect.
    virtual void Arrange() = 0;
    // The size that holds every child with padding and spacing.
    virtual Vec2 PreferredSize() const = 0;
};

// Children top to bottom.
class VerticalLayoutGroup : public LayoutGroup {
    PLONK_COMPONENT(VerticalLayoutGroup)
  public:
    float spacing = 0;
    bool controlChildWidth = true;  // children as wide as the group minus padding
    float childHeight = 0;          // > 0: every child this high; else its own height

    void Arrange() override;
    Vec2 PreferredSize() const override;
    static void Reflect(TypeBuilder<VerticalLayoutGroup>& t);
};

// Children left to right.
class HorizontalLayoutGroup : public LayoutGroup {
    PLONK_COMPONENT(HorizontalLayoutGroup)
  public:
    float spacing = 0;
    bool controlChildHeight = true;
    float childWidth = 0;

    void Arrange() override;
    Vec2 PreferredSize() const override;
    static void Reflect(TypeBuilder<HorizontalLayoutGroup>& t);
};

// Cells of one size, row by row from the top-left.
class GridLayoutGroup : public LayoutGroup {
    PLONK_COMPONENT(GridLayoutGroup)
  public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int columns = 0;  // 0: as many as fit the width

    int ColumnCount() const;
    void Arrange() override;
    Vec2 PreferredSize() const override;
    static void Reflect(TypeBuilder<GridLayoutGroup>& t);
};

enum class FitMode { Unconstrained, PreferredSize };

// Makes this rect as large as its layout group's preferred size, so a
// scroll view's content grows with its entries.
class ContentSizeFitter : public Component {
    PLONK_COMPONENT(ContentSizeFitter)
  public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;

    void Fit();
    static void Reflect(TypeBuilder<ContentSizeFitter>& t);
};

// Fits sizes (deepest first), then arranges children (top down), over the
// active tree under root.
void RebuildLayout(Transform& root);

}  // namespace eng

PLONK_ENUM_NAMES(eng::FitMode, "Unconstrained", "PreferredSize")
