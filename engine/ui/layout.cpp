/*
 * Computes sizes and positions for the children of layout groups in two passes over the active
 * tree. The first lets each enabled fitter resize its own rect from its group's PreferredSize; the
 * second lets each enabled group place its children with Arrange. Both use the same filtered child
 * list, so a group measures exactly the children it will place. Distances are counted down and
 * right from the group's top-left corner and turned into anchored positions in one helper.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

namespace {
// Keeps the children in their tree order, which becomes the layout order. A child without a rect
// is given one here, so even the const PreferredSize methods can change children.
std::vector<Transform*> LaidOutChildren(const Transform& t) {
    std::vector<Transform*> out;
    for (Transform* c : t.children()) {
        Object& o = c->gameObject();
        if (o.activeSelf() && !o.destroyed()) {
            if (!c->isRect()) c->MakeRect();
            out.push_back(c);
        }
    }
    return out;
}

// Puts a child's top-left corner at (x, -y) from the parent's top-left.
void PlaceTopLeft(Transform& c, float x, float y, Vec2 size) {
    // With both anchors on one point the anchor span is zero, so sizeDelta is the size itself. The
    // anchored position is that of the pivot, hence the offset: a 100 x 40 child with pivot (0.5,
    // 0.5) at x = 10, y = 20 gets (60, -40).
    c.SetAnchors({0, 1}, {0, 1});
    c.SetSizeDelta(size);
    Vec2 p = c.pivot();
    c.SetAnchoredPosition({x + p.x * size.x, -(y + (1 - p.y) * size.y)});
}
}  // namespace

void VerticalLayoutGroup::Arrange() {
    Vec2 own = transform().size();
    float y = paddingTop;
    for (Transform* c : LaidOutChildren(transform())) {
        Vec2 s = c->size();
        // The width comes from the group's present size, so the group must have its final width
        // before this runs.
        if (controlChildWidth) s.x = own.x - paddingLeft - paddingRight;
        if (childHeight > 0) s.y = childHeight;
        PlaceTopLeft(*c, paddingLeft, y, s);
        y += s.y + spacing;
    }
}

Vec2 VerticalLayoutGroup::PreferredSize() const {
    // Heights add up while the widest child sets the width. Three children 40 high with spacing 10
    // and paddings of 5 need 5 + 5 + 120 + 20 = 150. Widths are the children's current ones, even
    // with controlChildWidth on.
    float h = paddingTop + paddingBottom, w = 0;
    auto kids = LaidOutChildren(transform());
    for (Transform* c : kids) {
        Vec2 s = c->size();
        h += childHeight > 0 ? childHeight : s.y;
        w = std::max(w, s.x);
    }
    // Gaps lie between children only; the check keeps an empty group from wrapping the unsigned
    // size() - 1.
    if (!kids.empty()) h += spacing * static_cast<float>(kids.size() - 1);
    return {w + paddingLeft + paddingRight, h};
}

void VerticalLayoutGroup::Reflect(TypeBuilder<VerticalLayoutGroup>& t) {
    t.Field<float>("paddingLeft", &VerticalLayoutGroup::paddingLeft);
    t.Field<float>("paddingRight", &VerticalLayoutGroup::paddingRight);
    t.Field<float>("paddingTop", &VerticalLayoutGroup::paddingTop);
    t.Field<float>("paddingBottom", &VerticalLayoutGroup::paddingBottom);
    t.Field("spacing", &VerticalLayoutGroup::spacing);
    t.Field("controlChildWidth", &VerticalLayoutGroup::controlChildWidth);
    t.Field("childHeight", &VerticalLayoutGroup::childHeight);
}

void HorizontalLayoutGroup::Arrange() {
    Vec2 own = transform().size();
    float x = paddingLeft;
    for (Transform* c : LaidOutChildren(transform())) {
        Vec2 s = c->size();
        if (controlChildHeight) s.y = own.y - paddingTop - paddingBottom;
        // A childWidth of 0 or less leaves the child's own width, and PreferredSize makes the same
        // choice so that both agree.
        if (childWidth > 0) s.x = childWidth;
        PlaceTopLeft(*c, x, paddingTop, s);
        x += s.x + spacing;
    }
}

Vec2 HorizontalLayoutGroup::PreferredSize() const {
    float w = paddingLeft + paddingRight, h = 0;
    auto kids = LaidOutChildren(transform());
    for (Transform* c : kids) {
        Vec2 s = c->size();
        w += childWidth > 0 ? childWidth : s.x;
        h = std::max(h, s.y);
    }
    if (!kids.empty()) w += spacing * static_cast<float>(kids.size() - 1);
    return {w, h + paddingTop + paddingBottom};
}

void HorizontalLayoutGroup::Reflect(TypeBuilder<HorizontalLayoutGroup>& t) {
    t.Field<float>("paddingLeft", &HorizontalLayoutGroup::paddingLeft);
    t.Field<float>("paddingRight", &HorizontalLayoutGroup::paddingRight);
    t.Field<float>("paddingTop", &HorizontalLayoutGroup::paddingTop);
    t.Field<float>("paddingBottom", &HorizontalLayoutGroup::paddingBottom);
    t.Field("spacing", &HorizontalLayoutGroup::spacing);
    t.Field("controlChildHeight", &HorizontalLayoutGroup::controlChildHeight);
    t.Field("childWidth", &HorizontalLayoutGroup::childWidth);
}

int GridLayoutGroup::ColumnCount() const {
    if (columns > 0) return columns;
    float inner = transform().size().x - paddingLeft - paddingRight;
    // n cells need n * cell + (n - 1) * gap, so adding one gap to the inner width lets a plain
    // division count them: 320 wide with cells of 100 and gaps of 10 gives 330 / 110 = 3. The
    // result is at least 1 because callers divide by it.
    float step = cellSize.x + spacing.x;
    if (step <= 0) return 1;
    return std::max(1, static_cast<int>(std::floor((inner + spacing.x) / step)));
}

void GridLayoutGroup::Arrange() {
    int cols = ColumnCount(), i = 0;
    for (Transform* c : LaidOutChildren(transform())) {
        int col = i % cols, row = i / cols;
        PlaceTopLeft(*c, paddingLeft + static_cast<float>(col) * (cellSize.x + spacing.x),
                     paddingTop + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
        ++i;
    }
}

Vec2 GridLayoutGroup::PreferredSize() const {
    int n = static_cast<int>(LaidOutChildren(transform()).size());
    int cols = ColumnCount();
    // Rounds the row count up: 7 children in 3 columns make (7 + 2) / 3 = 3 rows. No children make
    // 0 rows and columns, and span then adds nothing to the padding.
    int usedCols = std::min(n, cols), rows = (n + cols - 1) / cols;
    auto span = [](int k, float cell, float gap) {
        return k > 0 ? static_cast<float>(k) * cell + static_cast<float>(k - 1) * gap : 0.0f;
    };
    return {paddingLeft + paddingRight + span(usedCols, cellSize.x, spacing.x),
            paddingTop + paddingBottom + span(rows, cellSize.y, spacing.y)};
}

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
    t.Field<float>("paddingLeft", &GridLayoutGroup::paddingLeft);
    t.Field<float>("paddingRight", &GridLayoutGroup::paddingRight);
    t.Field<float>("paddingTop", &GridLayoutGroup::paddingTop);
    t.Field<float>("paddingBottom", &GridLayoutGroup::paddingBottom);
    t.Field("cellSize", &GridLayoutGroup::cellSize);
    t.Field("spacing", &GridLayoutGroup::spacing);
    t.Field("columns", &GridLayoutGroup::columns);
}

void ContentSizeFitter::Fit() {
    auto* group = GetComponent<LayoutGroup>();
    if (!group) return;
    Transform& t = transform();
    if (!t.isRect()) t.MakeRect();
    Vec2 want = group->PreferredSize();
    // Size = parent size * anchor span + sizeDelta; solve for sizeDelta.
    Vec2 parent = t.parent() && t.parent()->isRect() ? t.parent()->size() : Vec2{};
    // Under a parent 300 wide with anchors from 0 to 1, a wanted width of 200 gives a sizeDelta of
    // -100. Without a rect parent the parent size is taken as zero and sizeDelta is the wanted
    // size.
    Vec2 span = t.anchorMax() - t.anchorMin();
    Vec2 d = t.sizeDelta();
    if (horizontalFit == FitMode::PreferredSize) d.x = want.x - parent.x * span.x;
    if (verticalFit == FitMode::PreferredSize) d.y = want.y - parent.y * span.y;
    t.SetSizeDelta(d);
}

void ContentSizeFitter::Reflect(TypeBuilder<ContentSizeFitter>& t) {
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
    t.Field("verticalFit", &ContentSizeFitter::verticalFit);
}

namespace {
void FitPass(Transform& t) {
    if (!t.gameObject().activeSelf() || t.gameObject().destroyed()) return;
    // Children go first because a group's preferred size reads their sizes, which their own
    // fitters may change.
    for (Transform* c : t.children()) FitPass(*c);
    if (auto* f = t.gameObject().GetComponent<ContentSizeFitter>(); f && f->enabled()) f->Fit();
}
void ArrangePass(Transform& t) {
    if (!t.gameObject().activeSelf() || t.gameObject().destroyed()) return;
    // The parent goes first because Arrange may resize a child whose own group then reads that
    // size.
    if (auto* g = t.gameObject().GetComponent<LayoutGroup>(); g && g->enabled()) g->Arrange();
    for (Transform* c : t.children()) ArrangePass(*c);
}

// Whether any enabled layout component lies on the active path below root
// (the passes reach nothing else).
template <class T>
bool AnyUnder(World& w, const Transform& root) {
    // Climbs from each component to root instead of searching the whole tree. An inactive or
    // destroyed object on the way, root included, ends the climb, just as it stops the passes.
    for (Component* c : w.ComponentsOf<T>()) {
        if (c->destroyed() || !c->enabled()) continue;
        const Transform* t = &c->transform();
        bool reached = false;
        for (; t; t = t->parent()) {
            const Object& o = t->gameObject();
            if (!o.activeSelf() || o.destroyed()) break;
            if (t == &root) {
                reached = true;
                break;
            }
        }
        if (reached) return true;
    }
    return false;
}
}  // namespace

void RebuildLayout(Transform& root) {
    World& w = root.gameObject().world();
    // Spares both tree walks when neither would have anything to do.
    if (!AnyUnder<ContentSizeFitter>(w, root) && !AnyUnder<LayoutGroup>(w, root)) return;
    FitPass(root);
    ArrangePass(root);
}

PLONK_REGISTER(VerticalLayoutGroup)
PLONK_REGISTER(HorizontalLayoutGroup)
PLONK_REGISTER(GridLayoutGroup)
PLONK_REGISTER(ContentSizeFitter)

}  // namespace eng
