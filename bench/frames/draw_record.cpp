/*
 * Sits between the engine and SDL: a call to a wrapped drawing function lands in its __wrap_
 * version, which notes the call while recording is on and then forwards the same arguments to the
 * __real_ one and returns its result. Drawing therefore goes on as usual while it is being
 * recorded. The switch and the list are plain globals without a lock, so drawing, switching and
 * taking belong on one thread. A caller switches recording on, draws, switches it off and takes
 * the list, which leaves an empty one behind for the next run.
 */
#include "bench/frames/draw_record.h"

#include <utility>

extern "C" {
// The linker option --wrap=NAME sends calls of NAME to __wrap_NAME and binds __real_NAME to the
// library's own function. The names must match letter for letter, so they need C linkage.
int __real_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
int __real_SDL_RenderCopyF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*);
int __real_SDL_RenderCopyEx(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*, double,
                            const SDL_Point*, SDL_RendererFlip);
int __real_SDL_RenderCopyExF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double,
                             const SDL_FPoint*, SDL_RendererFlip);
int __real_SDL_RenderSetClipRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderFillRectF(SDL_Renderer*, const SDL_FRect*);
}

namespace bench {
namespace {
bool g_on = false;
// Entries hold bare texture pointers, so a list is good for as long as the engine keeps those
// textures.
std::vector<DrawCall> g_calls;

SDL_FRect F(const SDL_Rect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
            static_cast<float>(r.h)};
}

// Tint and alpha are state on the texture, which a later draw may change, so they are read at the
// time of the call. No texture gives opaque white, which tints nothing.
SDL_Color ModOf(SDL_Texture* t) {
    SDL_Color c{255, 255, 255, 255};
    if (t) {
        SDL_GetTextureColorMod(t, &c.r, &c.g, &c.b);
        SDL_GetTextureAlphaMod(t, &c.a);
    }
    return c;
}

// The four copy wrappers end here. A null rectangle leaves its flag false, since SDL takes null as
// the whole texture or the whole target.
void Copy(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst, bool ex, double angle,
          SDL_RendererFlip flip) {
    DrawCall c;
    c.kind = ex ? DrawCall::Kind::CopyEx : DrawCall::Kind::Copy;
    c.texture = t;
    if (src) {
        c.hasSrc = true;
        c.src = F(*src);
    }
    if (dst) {
        c.hasRect = true;
        c.dst = *dst;
    }
    c.angle = angle;
    c.flip = flip;
    c.color = ModOf(t);
    g_calls.push_back(std::move(c));
}

// Clears and fills take their colour from the renderer, not from an argument, so it has to be
// noted with the call.
SDL_Color DrawColorOf(SDL_Renderer* r) {
    SDL_Color c{};
    SDL_GetRenderDrawColor(r, &c.r, &c.g, &c.b, &c.a);
    return c;
}
}  // namespace

void Record(bool on) {
    g_on = on;
}

std::vector<DrawCall> Take() {
    // The exchange leaves an empty list in place; the recording switch stays as it was.
    return std::exchange(g_calls, {});
}

}  // namespace bench

using bench::DrawCall;

extern "C" {

int __wrap_SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int nv,
                              const int* idx, int ni) {
    if (bench::g_on) {
        DrawCall c;
        c.kind = DrawCall::Kind::Geometry;
        c.texture = t;
        // Copied, because the arrays belong to the caller, who may reuse them once the call
        // returns.
        c.vertices.assign(v, v + nv);
        // An empty index list stands for a call without indices, where SDL takes the vertices in
        // order, three to a triangle.
        if (idx) c.indices.assign(idx, idx + ni);
        bench::g_calls.push_back(std::move(c));
    }
    return __real_SDL_RenderGeometry(r, t, v, nv, idx, ni);
}

int __wrap_SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_Rect* d) {
    if (bench::g_on) {
        // The float rectangle lives on this stack frame until Copy has taken its value. A null
        // destination is passed on as null, as an all-zero rectangle would not mean the whole
        // target.
        SDL_FRect fd = d ? bench::F(*d) : SDL_FRect{};
        bench::Copy(t, s, d ? &fd : nullptr, false, 0, SDL_FLIP_NONE);
    }
    return __real_SDL_RenderCopy(r, t, s, d);
}

int __wrap_SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d) {
    if (bench::g_on) bench::Copy(t, s, d, false, 0, SDL_FLIP_NONE);
    return __real_SDL_RenderCopyF(r, t, s, d);
}

int __wrap_SDL_RenderCopyEx(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_Rect* d,
                            double a, const SDL_Point* c, SDL_RendererFlip f) {
    if (bench::g_on) {
        SDL_FRect fd = d ? bench::F(*d) : SDL_FRect{};
        bench::Copy(t, s, d ? &fd : nullptr, true, a, f);
    }
    return __real_SDL_RenderCopyEx(r, t, s, d, a, c, f);
}

int __wrap_SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d,
                             double a, const SDL_FPoint* c, SDL_RendererFlip f) {
    if (bench::g_on) bench::Copy(t, s, d, true, a, f);
    return __real_SDL_RenderCopyExF(r, t, s, d, a, c, f);
}

int __wrap_SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* rect) {
    if (bench::g_on) {
        DrawCall c;
        c.kind = DrawCall::Kind::Clip;
        // Null switches clipping off, which is not the same as clipping to an empty rectangle; the
        // flag keeps the two apart.
        c.hasRect = rect != nullptr;
        if (rect) c.clip = *rect;
        bench::g_calls.push_back(std::move(c));
    }
    return __real_SDL_RenderSetClipRect(r, rect);
}

int __wrap_SDL_RenderClear(SDL_Renderer* r) {
    if (bench::g_on) {
        DrawCall c;
        c.kind = DrawCall::Kind::Clear;
        c.color = bench::DrawColorOf(r);
        bench::g_calls.push_back(std::move(c));
    }
    return __real_SDL_RenderClear(r);
}

int __wrap_SDL_RenderFillRect(SDL_Renderer* r, const SDL_Rect* rect) {
    if (bench::g_on) {
        DrawCall c;
        c.kind = DrawCall::Kind::FillRect;
        c.hasRect = rect != nullptr;
        // Integer and float fills share one kind, so a replay needs just the float call.
        if (rect) c.dst = bench::F(*rect);
        c.color = bench::DrawColorOf(r);
        bench::g_calls.push_back(std::move(c));
    }
    return __real_SDL_RenderFillRect(r, rect);
}

int __wrap_SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* rect) {
    if (bench::g_on) {
        DrawCall c;
        c.kind = DrawCall::Kind::FillRect;
        c.hasRect = rect != nullptr;
        if (rect) c.dst = *rect;
        c.color = bench::DrawColorOf(r);
        bench::g_calls.push_back(std::move(c));
    }
    return __real_SDL_RenderFillRectF(r, rect);
}
}
