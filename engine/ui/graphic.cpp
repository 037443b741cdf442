/*
 * Draws the two kinds of canvas graphic, images and labels, each into its object's rect, and lists
 * their fields for reflection. Both draw calls take the matrix from local units to target pixels,
 * use its scale to ask the renderer for a texture at the size shown, and then submit geometry in
 * local units with y upward. A partly filled image is cropped as a rectangle or cut into a pie. A
 * label picks its words, then a pixel size that fits, and records where the block and its ink
 * landed; the getters report that last draw, so they change only when the label is drawn again.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/renderer.h"

namespace eng {

namespace {
// The point where a ray from the rect's centre at `angle` (radians,
// counter-clockwise from +x) leaves the rect.
Vec2 RayToEdge(Rect r, float angle) {
    Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    Vec2 d{std::cos(angle), std::sin(angle)};
    // The distances along the ray to the vertical and the horizontal sides; the nearer one is
    // where it leaves. A ray parallel to a pair of sides gets a huge distance instead of a
    // division by zero, so the other pair decides: at angle 0 in a 100 x 50 rect, tx is 50 and ty
    // is 1e30.
    float tx = std::fabs(d.x) > 1e-6f ? (r.w / 2) / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? (r.h / 2) / std::fabs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}

float StartAngle(FillOrigin o) {
    switch (o) {
        case FillOrigin::Right:
            return 0;
        case FillOrigin::Top:
            return kPi / 2;
        case FillOrigin::Left:
            return kPi;
        case FillOrigin::Bottom:
            return -kPi / 2;
    }
    return kPi / 2;
}

// A pie of the rect swept from the origin's direction: the boundary between
// two neighbouring angles is straight once the corners are among them.
void DrawRadial(Renderer& ren, SDL_Texture* tex, const Affine& m, Rect r, Rect uv, Color col,
                float amount, FillOrigin origin, bool clockwise) {
    // Clockwise sweeps are negative, since angles grow counter-clockwise. All angles below are
    // relative to start.
    float start = StartAngle(origin), sweep = 2 * kPi * amount * (clockwise ? -1.0f : 1.0f);
    std::vector<float> angles{0, sweep};
    Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    for (Vec2 corner :
         {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}}) {
        float a = std::atan2(corner.y - centre.y, corner.x - centre.x) - start;
        // From Top, clockwise, at 0.5 on a square, the sweep is -pi: the right-hand corners fall
        // at -pi/4 and -3pi/4 and are kept, while the left-hand ones miss it on every turn.
        // Without the corners, the pie's edge would cut straight across them.
        for (int k = -2; k <= 2; ++k) {  // every turn of the corner within the sweep
            float ak = a + 2 * kPi * static_cast<float>(k);
            if ((sweep > 0 && ak > 0 && ak < sweep) || (sweep < 0 && ak < 0 && ak > sweep))
                angles.push_back(ak);
        }
    }
    // The fan joins neighbours in the list, so the corners must lie in angular order between the
    // two ends.
    std::sort(angles.begin(), angles.end());
    SDL_Color c = Renderer::ToSdl(col);
    auto vert = [&](Vec2 p) {
        Vec2 s = m.Apply(p);
        // v counts down from the picture's top while local y goes up, hence the flip.
        float u = uv.x + uv.w * (p.x - r.x) / r.w, v = uv.y + uv.h * (r.y + r.h - p.y) / r.h;
        return SDL_Vertex{{s.x, s.y}, c, {u, v}};
    };
    std::vector<SDL_Vertex> verts{vert(centre)};
    std::vector<int> idx;
    for (float a : angles) verts.push_back(vert(RayToEdge(r, start + a)));
    // A fan round vertex 0, the centre: n angles give n - 1 triangles.
    for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i)
        idx.insert(idx.end(), {0, i, i + 1});
    ren.DrawGeometry(tex, verts, idx);
}
}  // namespace

void Image::DrawUi(Renderer& ren, const Affine& m) {
    Color col = drawColor();
    if (col.a <= 0) return;
    Rect r = transform().rect();
    if (r.w <= 0 || r.h <= 0) return;
    SDL_Texture* tex = nullptr;
    if (!sprite.empty()) {
        Vec2 natural;
        if (!ren.sprites().NaturalSize(sprite.name, natural)) return;
        if (preserveAspect) {
            // The smaller ratio keeps the whole sprite inside: 50 x 50 in a 200 x 100 rect gives s
            // = 2, so 100 x 100, moved 50 to the right to stay centred.
            float s = std::min(r.w / natural.x, r.h / natural.y);
            Vec2 size = natural * s;
            r = {r.x + (r.w - size.x) / 2, r.y + (r.h - size.y) / 2, size.x, size.y};
        }
        // Measured before the fill crops r, so the texture is requested at the whole picture's
        // size and uv then selects the filled part of it.
        float pw = m.ApplyVector({r.w, 0}).Length(), ph = m.ApplyVector({0, r.h}).Length();
        tex = ren.sprites().Get(sprite.name, pw, ph);
        if (!tex) return;
    }
    float amount = Clamp(fillAmount, 0, 1);
    Rect uv{0, 0, 1, 1};
    switch (fillMethod) {
        case FillMethod::None:
            break;
        case FillMethod::Horizontal:
            // Rect and uv are cropped by the same share, so the picture is revealed, not squeezed.
            // Right at 0.25 of a 200 wide rect: x moves by 150, uv.x is 0.75 and the width is 50.
            // Any other origin fills from the left.
            if (fillOrigin == FillOrigin::Right) {
                r.x += r.w * (1 - amount);
                uv.x = 1 - amount;
            }
            r.w *= amount;
            uv.w = amount;
            break;
        case FillMethod::Vertical:
            if (fillOrigin == FillOrigin::Top) {
                r.y += r.h * (1 - amount);
            } else {
                // Filling from the bottom shows the picture's lower part, which has the larger v.
                // Any origin but Top comes here.
                uv.y = 1 - amount;
            }
            r.h *= amount;
            uv.h = amount;
            break;
        case FillMethod::Radial360:
            if (amount <= 0) return;
            if (amount < 1) {
                DrawRadial(ren, tex, m, r, uv, col, amount, fillOrigin, fillClockwise);
                return;
            }
            // A full circle is the plain rectangle, drawn below.
            break;
    }
    // A linear fill of 0 leaves no area to draw.
    if (r.w <= 0 || r.h <= 0) return;
    ren.DrawTexture(tex, m, r, uv, col);
}

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite);
    // An inherited member's pointer has the type Color Graphic::*, not Color Image::*, hence the
    // value type spelled out here and for raycastTarget.
    t.Field<Color>("color", &Image::color);
    t.Field<bool>("raycastTarget", &Image::raycastTarget);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("preserveAspect", &Image::preserveAspect);
}

void Text::SetMessage(Message m) {
    // The English must be read before m is moved from. The copy lets shown() notice a later direct
    // change of text.
    text = m.English();
    messageEnglish_ = text;
    message_ = std::move(m);
}

std::string Text::shown() const {
    // Once text is assigned something else, the kept message no longer applies and text itself is
    // translated.
    if (!message_.empty() && text == messageEnglish_) return message_.Shown();
    return Language::Translate(text);
}

void Text::DrawUi(Renderer& ren, const Affine& m) {
    Color col = drawColor();
    // Reset before the early returns, so a label that draws nothing reports empty sizes; px_ keeps
    // its earlier value.
    drawn_ = {0, 0};
    ink_ = {0, 0, 0, 0};
    drawnScale_ = 1;
    if (text.empty() || col.a <= 0 || fontSize <= 0) return;
    Rect r = transform().rect();
    float sx = m.ApplyVector({1, 0}).Length(), sy = m.ApplyVector({0, 1}).Length();
    if (sx <= 0 || sy <= 0) return;
    const std::string words = shown();
    if (words.empty()) return;
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * sy)));
    // Relies on TextAnchor listing three columns per row, top row first: MiddleRight is 5, so
    // column 2, row 1.
    int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    auto align = column == 0   ? TextCache::Align::Left
                 : column == 1 ? TextCache::Align::Center
                               : TextCache::Align::Right;
    // Half a pixel of slack for the rounding of the rect to pixels.
    // An outline grows the block by its width on every side.
    const int ring = outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * sy))) : 0;
    // At least 1, because a wrap width of 0 is how the code below asks for no wrapping.
    const int boxW = std::max(1, static_cast<int>(std::floor(r.w * sx + 0.5f)) - 2 * ring);
    const int boxH = std::max(0, static_cast<int>(std::floor(r.h * sy + 0.5f)) - 2 * ring);
    TextCache& cache = ren.text();
    // The largest size from the label's own down to the floor at which the
    // text fits its rect: wrapped at the rect's width when the label wraps;
    // else on one line, or wrapped at the floor when the rect has the room.
    const int floorPx =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(px) * kFitFloor)));
    auto fits = [&](const TextCache::Size& s) {
        return s.w <= boxW && s.h <= std::max(boxH, 1) && !s.brokeWord;
    };
    int usePx = px, wrapPx = wrap ? boxW : 0;
    TextCache::Size size = cache.Measure(words, px, bold, wrapPx);
    if (!fits(size)) {
        bool found = false;
        // Going down a pixel at a time makes the first fit the largest: a px of 20 tries 19 to 12.
        for (int p = px - 1; p >= floorPx && !found; --p) {
            TextCache::Size s = cache.Measure(words, p, bold, wrapPx);
            if (fits(s)) {
                usePx = p;
                found = true;
            }
        }
        // Starts again from px, since wrapping may fit a size that was too wide on one line.
        // wrapPx changes only on success; otherwise the label stays on one line.
        if (!found && !wrap) {
            // At the floor, more lines where the rect is tall enough.
            for (int p = px; p >= floorPx && !found; --p) {
                TextCache::Size s = cache.Measure(words, p, bold, boxW);
                if (fits(s)) {
                    usePx = p;
                    wrapPx = boxW;
                    found = true;
                }
            }
        }
        // Nothing fits, so the text is drawn at the floor size and may overrun the rect.
        if (!found) usePx = floorPx;
    }
    px_ = usePx;
    TextCache::Rendered t = cache.Get(words, usePx, bold, wrapPx, align, ring);
    if (!t.texture) return;
    drawnScale_ = static_cast<float>(usePx) / static_cast<float>(px);
    // Back to local units for placing the block inside the rect.
    float w = static_cast<float>(t.w) / sx, h = static_cast<float>(t.h) / sy;
    drawn_ = {w, h};
    float x = column == 0 ? r.x : column == 1 ? r.x + (r.w - w) / 2 : r.x + r.w - w;
    // y is the block's lower edge, so the top row subtracts the height from the rect's top.
    float y = row == 0 ? r.y + r.h - h : row == 1 ? r.y + (r.h - h) / 2 : r.y;
    // Ink rows count down from the texture's top, so the lowest one, inkY1, gives the lower edge:
    // with h 20, sy 1 and inkY1 15, the ink starts 5 above y.
    if (t.inkX1 > t.inkX0)
        ink_ = {x + static_cast<float>(t.inkX0) / sx, y + h - static_cast<float>(t.inkY1) / sy,
                static_cast<float>(t.inkX1 - t.inkX0) / sx,
                static_cast<float>(t.inkY1 - t.inkY0) / sy};
    ren.DrawTexture(t.texture, m, {x, y, w, h}, {0, 0, 1, 1}, col);
}

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field<Color>("color", &Text::color);
    t.Field("alignment", &Text::alignment);
    t.Field("wrap", &Text::wrap);
    t.Field("bold", &Text::bold);
    t.Field("outline", &Text::outline);
    t.Field<bool>("raycastTarget", &Text::raycastTarget);
    // Results of the last draw, exposed through getters rather than as fields; the ink rect is
    // flattened to x, y, width, height.
    t.Property("drawnSize", [](const Text& x) { return x.drawnSize(); });
    t.Property("drawnScale", [](const Text& x) { return x.drawnScale(); });
    t.Property("drawnInk", [](const Text& x) {
        Rect k = x.drawnInk();
        return std::vector<float>{k.x, k.y, k.w, k.h};
    });
    t.Property("shown", [](const Text& x) { return x.shown(); });
}

PLONK_REGISTER(Image)
PLONK_REGISTER(Text)

}  // namespace eng
