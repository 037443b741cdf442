/*
 * Checks how Transform combines local position, rotation and scale through its parents into a
 * world placement, and how an anchored rect is placed and sized inside its parent. Placements
 * worked out by hand are compared within a small tolerance, while matrix products are compared bit
 * for bit with ScalarProduct, the reference. Other tests cover reparenting, a refused parent loop
 * and lookup by path. Tests that need objects build a World of their own, so no hierarchy carries
 * over from one to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

// The tolerance is absolute and applies to each component. A failure is reported at these lines,
// not at the caller's, so the printed values have to tell which check it was.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transform, WorldPlacementThroughAScaledRotatedParent) {
    World w;
    Object& p = w.CreateObject("p");
    p.transform().SetPosition({10, 0, 0});
    p.transform().SetLocalRotation(90);
    p.transform().SetLocalScale({2, 2, 1});
    Object& c = w.CreateObject("c", &p.transform());
    c.transform().SetLocalPosition({1, 0, 0});
    // The parent's scale turns (1, 0) into (2, 0), its 90 degree rotation makes that (0, 2), and
    // its position adds 10 to x.
    ExpectNear(c.transform().position(), {10, 2, 0});
    c.transform().SetPosition({8, 0, 0});
    // The same steps undone in reverse: (8, 0) less (10, 0) is (-2, 0), turned back by 90 degrees
    // (0, 2), and halved (0, 1).
    ExpectNear(c.transform().localPosition(), {0, 1, 0});
    EXPECT_NEAR(c.transform().rotation(), 90, 1e-5);
}

TEST(Transform, SetParentKeepsOrKeepsNotTheWorldPlacement) {
    World w;
    Object& p = w.CreateObject("p");
    p.transform().SetPosition({5, 5, 0});
    p.transform().SetLocalScale({0.5f, 0.5f, 1});
    Object& a = w.CreateObject("a");
    a.transform().SetPosition({6, 5, 0});
    Object& b = w.CreateObject("b");
    b.transform().SetPosition({6, 5, 0});
    a.transform().SetParent(&p.transform(), true);
    b.transform().SetParent(&p.transform(), false);
    ExpectNear(a.transform().position(), {6, 5, 0});
    // Keeping the world placement makes the local scale cancel the parent's: 1 / 0.5 is 2.
    ExpectNear(a.transform().localScale(), {2, 2, 1});
    // Here the local values are kept, so (6, 5) is now read in the parent's space: 5 + 6 * 0.5 is
    // 8 and 5 + 5 * 0.5 is 7.5.
    ExpectNear(b.transform().position(), {8, 7.5f, 0});
    EXPECT_EQ(p.transform().childCount(), 2);
    EXPECT_EQ(b.transform().GetSiblingIndex(), 1);
}

// The product written out one float at a time, in the order the engine has
// always summed it: placements (and so stored replays) depend on its bits.
Affine ScalarProduct(const Affine& l, const Affine& o) {
    // A map takes x to a*x + c*y + tx and y to b*x + d*y + ty, so this product applies o first and
    // l second. The translation is added last; grouping the sums differently could round
    // differently and change the bits.
    return {l.a * o.a + l.c * o.b, l.b * o.a + l.d * o.b,          l.a * o.c + l.c * o.d,
            l.b * o.c + l.d * o.d, l.a * o.tx + l.c * o.ty + l.tx, l.b * o.tx + l.d * o.ty + l.ty};
}

::testing::AssertionResult SameBits(const Affine& got, const Affine& want) {
    const float g[6] = {got.a, got.b, got.c, got.d, got.tx, got.ty};
    const float w[6] = {want.a, want.b, want.c, want.d, want.tx, want.ty};
    for (int i = 0; i < 6; ++i) {
        if (std::isnan(g[i]) && std::isnan(w[i])) continue;  // payloads may differ
        // Bytes are compared because == would accept 0.0 for -0.0.
        if (std::memcmp(&g[i], &w[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << g[i] << " instead of " << w[i];
    }
    return ::testing::AssertionSuccess();
}

TEST(Affine, ProductsAreTheScalarSumsToTheBit) {
    // Signed zeros, a denormal, huge and non-finite values, and the rounding
    // of ordinary ones (0.02 is a canvas scale).
    const float specials[] = {0.0f,   -0.0f, 1.0f,  -1.0f,    0.02f,     3.14159265f,
                              1e-40f, 3e38f, -7.5f, INFINITY, -INFINITY, NAN};
    // A fixed seed gives the same operands on every run, so a failing case number can be
    // reproduced.
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The index is taken from higher bits because the low two are zero in this branch: seed %
        // 12 could give no index but 0, 4 and 8.
        if (seed % 4 == 0) return specials[(seed >> 8) % std::size(specials)];
        // The shift leaves 28 bits, so the signed value cannot be negative and the result lies
        // between 0 and about 25.7.
        return static_cast<float>(static_cast<std::int32_t>(seed >> 4) % 20000) / 777.0f;
    };
    for (int i = 0; i < 4000; ++i) {
        Affine l{next(), next(), next(), next(), next(), next()};
        Affine o{next(), next(), next(), next(), next(), next()};
        ASSERT_TRUE(SameBits(l * o, ScalarProduct(l, o))) << "case " << i;
    }
}

TEST(Transform, AWorldPlacementIsTheProductFromTheLeafUp) {
    // root * (a * (b * leaf)), the leaf's own map first, each placement with
    // rounding of its own: what the chain has always given, bit for bit,
    // also when a placement above changes and the chain is walked again.
    World w;
    Object& root = w.CreateObject("root");
    Object& a = w.CreateObject("a", &root.transform());
    Object& b = w.CreateObject("b", &a.transform());
    Object& leaf = w.CreateObject("leaf", &b.transform());
    root.transform().SetLocalScale({0.02f, 0.02f, 1});
    a.transform().SetLocalPosition({134.65f, -135, 0});
    b.transform().SetLocalRotation(-0.1f);
    leaf.transform().SetLocalPosition({0, 68, 0});
    for (float turn : {-0.1f, 17.3f, 1e-3f, 359.9f}) {
        b.transform().SetLocalRotation(turn);
        // Worked out again on each pass, since b's local matrix has just changed. The nesting
        // matters: grouping from the root down is equal in exact arithmetic but may round to other
        // bits.
        const Affine want = ScalarProduct(
            root.transform().localMatrix(),
            ScalarProduct(
                a.transform().localMatrix(),
                ScalarProduct(b.transform().localMatrix(), leaf.transform().localMatrix())));
        EXPECT_TRUE(SameBits(leaf.transform().worldMatrix(), want)) << "turn " << turn;
        EXPECT_EQ(leaf.transform().position().x, want.tx);
        EXPECT_EQ(leaf.transform().position().y, want.ty);
    }
}

TEST(Transform, AParentThatWouldMakeALoopIsRefusedWithAWarning) {
    World w;
    Object& p = w.CreateObject("p");
    Object& c = w.CreateObject("c", &p.transform());
    Log::Clear();
    p.transform().SetParent(&c.transform());
    // Both links stay as they were; with a loop, a walk up the parents would find no root to stop
    // at.
    EXPECT_EQ(c.transform().parent(), &p.transform());
    EXPECT_EQ(p.transform().parent(), nullptr);
    EXPECT_TRUE(Log::Contains("CORE: 'p' cannot go under 'p/c', which is its own descendant"))
        << ::testing::PrintToString(Log::Lines());
}

TEST(Transform, FindByPathIncludesInactiveChildren) {
    World w;
    Object& root = w.CreateObject("Popup");
    Object& content = w.CreateObject("Content", &root.transform());
    Object& image = w.CreateObject("Image", &content.transform());
    Object& yes = w.CreateObject("Yes", &image.transform());
    image.SetActive(false);
    EXPECT_EQ(root.Find("Content/Image/Yes"), &yes);
    EXPECT_EQ(root.Find("Content/Image/No"), nullptr);
    EXPECT_EQ(root.Find("Image/Yes"), nullptr);  // paths start at direct children
    // Unlike the argument of Find, path() includes the root's own name.
    EXPECT_EQ(yes.path(), "Popup/Content/Image/Yes");
    EXPECT_FALSE(yes.activeInHierarchy());
}

TEST(RectTransform, AnchoredPositionInsideTheParentRect) {
    World w;
    Object& canvas = w.CreateObject("Canvas");
    canvas.transform().MakeRect();
    canvas.transform().SetSizeDelta({1280, 720});
    Object& panel = w.CreateObject("Panel", &canvas.transform());
    Transform& t = panel.transform();
    t.MakeRect();
    struct Case {
        Vec2 anchor, pivot, anchored, size;
        Vec2 local;  // expected local position of the pivot
    };
    for (Case c : {Case{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0, 0}},
                   Case{{0, 0}, {0, 0}, {10, 20}, {100, 50}, {-640 + 10, -360 + 20}},
                   Case{{1, 1}, {1, 1}, {-5, -5}, {100, 50}, {640 - 5, 360 - 5}},
                   Case{{0.5f, 1}, {0.5f, 1}, {0, 0}, {100, 50}, {0, 360}}}) {
        // Equal minimum and maximum anchors make a single point, so the size delta is the whole
        // size.
        t.SetAnchors(c.anchor, c.anchor);
        t.SetPivot(c.pivot);
        t.SetSizeDelta(c.size);
        t.SetAnchoredPosition(c.anchored);
        // The parent's origin is at its centre here, so anchor (1, 1) lies at (640, 360), and an
        // offset of (-5, -5) gives (635, 355).
        ExpectNear(t.localPosition(), {c.local, 0});
        // The opposite direction: moving the local position one unit right must raise the anchored
        // x by one, with anchor and pivot unchanged.
        t.SetLocalPosition({c.local.x + 1, c.local.y, 0});
        EXPECT_NEAR(t.anchoredPosition().x, c.anchored.x + 1, 1e-4);
    }
    // Stretched anchors take the parent's size plus the size delta.
    t.SetAnchors({0, 0}, {1, 1});
    t.SetSizeDelta({-20, -20});
    // The anchors span the full parent, so 1280 - 20 is 1260 and 720 - 20 is 700.
    EXPECT_NEAR(t.size().x, 1260, 1e-4);
    EXPECT_NEAR(t.size().y, 700, 1e-4);
}

}  // namespace
