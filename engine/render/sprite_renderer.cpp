/*
 * Turns a sprite component into one textured quad centred on its object. Draw settles the size in
 * world units, carries the corners through object and view to target pixels, drops what falls
 * outside, then asks the sprite cache for a texture to fit. DrawSize fills in missing sides by the
 * same rules without drawing, so the two must change together.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/draw_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sorting.h"

namespace eng {

int SpriteRenderer::SortingLayerIndex() const {
    return SortingLayers::Index(sortingLayerName);
}

Vec2 SpriteRenderer::DrawSize() const {
    if (size.x > 0 && size.y > 0) return size;
    Vec2 natural;
    DrawSystem* ds = gameObject().world().FindSystem<DrawSystem>();
    if (sprite.empty() || !ds || !ds->renderer().sprites().NaturalSize(sprite.name, natural))
        return size;
    // NaturalSize succeeds only with both sides above 0, so the division never meets zero. A
    // 200x100 file has aspect 2: size {0, 3} gives {6, 3}, {3, 0} gives {3, 1.5}, and {0, 0} gives
    // {2, 1}.
    float aspect = natural.x / natural.y;
    if (size.y > 0) return {size.y * aspect, size.y};
    if (size.x > 0) return {size.x, size.x / aspect};
    return {aspect, 1};
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (sprite.empty() || color.a <= 0) return;
    Vec2 natural;
    if (!ctx.renderer.sprites().NaturalSize(sprite.name, natural)) return;
    Vec2 s = size;
    float aspect = natural.x / natural.y;
    if (s.x <= 0 && s.y <= 0)
        s = {aspect, 1};
    else if (s.x <= 0)
        s.x = s.y * aspect;
    else if (s.y <= 0)
        s.y = s.x / aspect;

    Affine m = ctx.view * transform().worldMatrix();
    // Wholly outside the target (scenery beyond the edges of the view): not
    // drawn, so never rasterised at its full size either.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    // Rotation can make any corner the outermost, so all four widen the box.
    for (Vec2 c : {Vec2{-s.x / 2, -s.y / 2}, Vec2{s.x / 2, -s.y / 2}, Vec2{-s.x / 2, s.y / 2},
                   Vec2{s.x / 2, s.y / 2}}) {
        Vec2 p = m.Apply(c);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    if (hi.x < 0 || hi.y < 0 || lo.x > static_cast<float>(ctx.width) ||
        lo.y > static_cast<float>(ctx.height))
        return;
    // Edge lengths after the transform, so rotation alone does not change the size asked for.
    float pw = m.ApplyVector({s.x, 0}).Length(), ph = m.ApplyVector({0, s.y}).Length();
    SDL_Texture* tex = ctx.renderer.sprites().Get(sprite.name, pw, ph);
    if (!tex) return;
    Rect uv{0, 0, 1, 1};
    // A flip starts at the far edge and runs backwards, u from 1 to 0; the quad itself stays put.
    if (flipX) uv = {1, uv.y, -1, uv.h};
    if (flipY) uv = {uv.x, 1, uv.w, -1};
    ctx.renderer.DrawTexture(tex, m, {-s.x / 2, -s.y / 2, s.x, s.y}, uv, color);
}

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.Field("sprite", &SpriteRenderer::sprite);
    t.Field("color", &SpriteRenderer::color);
    t.Field("size", &SpriteRenderer::size);
    t.Field("sortingLayerName", &SpriteRenderer::sortingLayerName);
    t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
    t.Field("flipX", &SpriteRenderer::flipX);
    t.Field("flipY", &SpriteRenderer::flipY);
}

PLONK_REGISTER(SpriteRenderer)

}  // namespace eng
