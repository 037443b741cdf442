/*
 * Builds a line strip as triangles in target pixels: a quad for each segment and a disc for each
 * point, sent together in one untextured DrawGeometry call. Points are transformed first and
 * thickened afterwards, so the line is equally thick in every direction even if the object's scale
 * is uneven.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/render/sorting.h"

namespace eng {

void LineRenderer::SetPositionCount(int n) {
    // A negative count empties the strip.
    positions.resize(static_cast<std::size_t>(std::max(0, n)));
}

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index >= 0 && index < positionCount()) positions[static_cast<std::size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions[static_cast<std::size_t>(index)];
}

int LineRenderer::SortingLayerIndex() const {
    return SortingLayers::Index(sortingLayerName);
}

void LineRenderer::Draw(DrawContext& ctx) {
    if (positions.empty() || width <= 0 || color.a <= 0) return;
    Affine m = useWorldSpace ? ctx.view : ctx.view * transform().worldMatrix();
    // Thickness follows how long one unit of y becomes in pixels. At 90 pixels per unit, a width
    // of 0.1 gives half = 4.5.
    float scale = m.ApplyVector({0, 1}).Length();
    // The floor of half a pixel keeps a very thin line about one pixel wide.
    float half = std::max(0.5f, width * scale * 0.5f);  // pixels
    SDL_Color c = Renderer::ToSdl(color);

    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    auto add = [&](Vec2 p) {
        v.push_back({{p.x, p.y}, c, {0, 0}});
        return static_cast<int>(v.size()) - 1;
    };
    std::vector<Vec2> pts;
    pts.reserve(positions.size());
    for (const Vec3& p : positions) pts.push_back(m.Apply(p.xy()));

    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 d = (pts[i + 1] - pts[i]).Normalized();
        // A repeated point has no direction, so it gets no quad. Its disc is still drawn below,
        // and so a strip of one point shows as a dot.
        if (d == Vec2{}) continue;
        // At right angles to the segment and half the thickness long: for d = (1, 0) it is (0,
        // half).
        Vec2 n{-d.y * half, d.x * half};
        int a = add(pts[i] + n), b = add(pts[i] - n), e = add(pts[i + 1] - n),
            f = add(pts[i + 1] + n);
        // Two triangles that share the diagonal from a to e.
        idx.insert(idx.end(), {a, b, e, a, e, f});
    }
    // A disc at every point makes the joins and both ends round.
    int segments = std::clamp(static_cast<int>(half), 8, 32);
    // The number of rim points follows the radius in pixels: a half of 4.5 gives 8, 20 gives 20
    // and 50 is held at 32.
    for (Vec2 p : pts) {
        int centre = add(p);
        int first = static_cast<int>(v.size());
        for (int k = 0; k < segments; ++k) {
            float ang = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
            add({p.x + half * std::cos(ang), p.y + half * std::sin(ang)});
        }
        // The modulo closes the disc: with 8 segments, the last triangle joins first + 7 back to
        // first.
        for (int k = 0; k < segments; ++k)
            idx.insert(idx.end(), {centre, first + k, first + (k + 1) % segments});
    }
    ctx.renderer.DrawGeometry(nullptr, v, idx);
}

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.Field("positions", &LineRenderer::positions);
    t.Field("width", &LineRenderer::width);
    t.Field("color", &LineRenderer::color);
    t.Field("sortingLayerName", &LineRenderer::sortingLayerName);
    t.Field("sortingOrder", &LineRenderer::sortingOrder);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.Property("positionCount", [](const LineRenderer& l) { return l.positionCount(); });
}

PLONK_REGISTER(LineRenderer)

}  // namespace eng
