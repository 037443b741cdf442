// Reading the game's pictures the way players with other eyes see them: PNG
// frames as linear-light RGB, the common colour-vision deficiencies and
// greyscale as matrices on linear RGB, CIEDE2000 colour differences between
// two regions, and the contrast ratio between a label and what lies behind
// it (relative luminance as the web's accessibility guidelines define it).
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace picture {

struct Rgb {
    double r = 0, g = 0, b = 0;  // linear light, 0..1
};

inline double ToLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
inline double ToGamma(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;

    bool empty() const { return px.empty(); }
    const Rgb& at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
    Rgb& at(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
};

// A PNG as linear RGB; empty when it cannot be read.
inline Image Load(const std::string& file) {
    Image img;
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) return img;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return img;
    img.w = s->w;
    img.h = s->h;
    img.px.resize(static_cast<std::size_t>(s->w * s->h));
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            img.at(x, y) = {ToLinear(row[x * 4] / 255.0), ToLinear(row[x * 4 + 1] / 255.0),
                            ToLinear(row[x * 4 + 2] / 255.0)};
    }
    SDL_FreeSurface(s);
    return img;
}

// Writes a picture as PNG (the simulated views, to look at).
inline bool Save(const Image& img, const std::string& file) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < img.h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < img.w; ++x) {
            const Rgb& c = img.at(x, y);
            row[x * 4] = static_cast<Uint8>(std::lround(ToGamma(c.r) * 255));
            row[x * 4 + 1] = static_cast<Uint8>(std::lround(ToGamma(c.g) * 255));
            row[x * 4 + 2] = static_cast<Uint8>(std::lround(ToGamma(c.b) * 255));
            row[x * 4 + 3] = 255;
        }
    }
    bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// ---- how other eyes see it ----

// The full-strength (severity 1) matrices of Machado, Oliveira and Fernandes
// (2009) for the three dichromacies, and luminance-only greyscale (the
// sRGB/Rec. 709 weights), all on linear RGB.
struct View {
    const char* name;
    std::array<double, 9> m;
};

inline const std::array<View, 5>& Views() {
    static const std::array<View, 5> kViews = {{
        {"normal", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"protanopia",
         {0.152286, 1.052583, -0.204868, 0.114503, 0.786281, 0.099216, -0.003882, -0.048116,
          1.051998}},
        {"deuteranopia",
         {0.367322, 0.860646, -0.227968, 0.280085, 0.672501, 0.047413, -0.011820, 0.042940,
          0.968881}},
        {"tritanopia",
         {1.255528, -0.076749, -0.178779, -0.078411, 0.930809, 0.147602, 0.004733, 0.691367,
          0.303900}},
        {"greyscale", {0.2126, 0.7152, 0.0722, 0.2126, 0.7152, 0.0722, 0.2126, 0.7152, 0.0722}},
    }};
    return kViews;
}

inline Rgb Apply(const View& v, const Rgb& c) {
    const auto& m = v.m;
    return {std::clamp(m[0] * c.r + m[1] * c.g + m[2] * c.b, 0.0, 1.0),
            std::clamp(m[3] * c.r + m[4] * c.g + m[5] * c.b, 0.0, 1.0),
            std::clamp(m[6] * c.r + m[7] * c.g + m[8] * c.b, 0.0, 1.0)};
}

inline Image Apply(const View& v, const Image& img) {
    Image out = img;
    for (Rgb& c : out.px) c = Apply(v, c);
    return out;
}

// ---- colour difference ----

struct Lab {
    double l, a, b;
};

inline Lab ToLab(const Rgb& c) {
    // Linear sRGB to XYZ (D65), then to CIELAB.
    double x = (0.4124 * c.r + 0.3576 * c.g + 0.1805 * c.b) / 0.95047;
    double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    double z = (0.0193 * c.r + 0.1192 * c.g + 0.9505 * c.b) / 1.08883;
    auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    double fx = f(x), fy = f(y), fz = f(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// CIEDE2000 (Sharma, Wu and Dalal's formulation), kL = kC = kH = 1.
inline double DeltaE2000(const Lab& p, const Lab& q) {
    constexpr double kPi = 3.14159265358979323846;
    auto deg = [](double r) { return r * 180 / kPi; };
    auto rad = [](double d) { return d * kPi / 180; };
    double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    double cm = (c1 + c2) / 2;
    double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dl = q.l - p.l, dc = c2p - c1p;
    double dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    double lm = (p.l + q.l) / 2, cmp = (c1p + c2p) / 2;
    double hm = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::abs(h1 - h2) <= 180)
            hm = (h1 + h2) / 2;
        else
            hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
               0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
    double dtheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    double rc = 2 * std::sqrt(std::pow(cmp, 7) / (std::pow(cmp, 7) + std::pow(25.0, 7)));
    double sl = 1 + 0.015 * std::pow(lm - 50, 2) / std::sqrt(20 + std::pow(lm - 50, 2));
    double sc = 1 + 0.045 * cmp, sh = 1 + 0.015 * cmp * t;
    double rt = -std::sin(rad(2 * dtheta)) * rc;
    return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dc / sc) * (dH / sh));
}

struct Region {
    int x, y, w, h;
};

// The mean CIEDE2000 difference between two regions of the same size, pixel
// for pixel: how far a marked thing looks from its unmarked twin.
inline double MeanDifference(const Image& a, Region ra, const Image& b, Region rb) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < std::min(ra.h, rb.h); ++y)
        for (int x = 0; x < std::min(ra.w, rb.w); ++x) {
            int ax = ra.x + x, ay = ra.y + y, bx = rb.x + x, by = rb.y + y;
            if (ax < 0 || ay < 0 || bx < 0 || by < 0 || ax >= a.w || ay >= a.h || bx >= b.w ||
                by >= b.h)
                continue;
            sum += DeltaE2000(ToLab(a.at(ax, ay)), ToLab(b.at(bx, by)));
            ++n;
        }
    return n ? sum / n : 0;
}

// ---- contrast ----

// Relative luminance of linear RGB, and the contrast ratio of two.
inline double Luminance(const Rgb& c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}
inline double ContrastRatio(double l1, double l2) {
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

// A label's contrast against what lies behind it, from the frame with it
// (`with`) and the same frame without it (`bare`), inside the label's pixel
// bounds: its strokes are the pixels it changes most (at least half its
// largest change), its colour the pixel it changed most, and the contrast is
// that of this colour against the bare pixels under its strokes, the 10th
// percentile (its worst tenth of background), so a label half on a button
// and half on the sky is as readable as its worse half. 0 when the label
// changes nothing it covers (drawn in the background's own colour).
inline double TextContrast(const Image& with, const Image& bare, Region r) {
    auto change = [](const Rgb& p, const Rgb& q) {
        return std::max({std::abs(ToGamma(p.r) - ToGamma(q.r)),
                         std::abs(ToGamma(p.g) - ToGamma(q.g)),
                         std::abs(ToGamma(p.b) - ToGamma(q.b))});
    };
    double most = 0;
    Rgb ink;
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(with.w, r.x + r.w), y1 = std::min(with.h, r.y + r.h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (double d = change(with.at(x, y), bare.at(x, y)); d > most) {
                most = d;
                ink = with.at(x, y);
            }
    if (most < 1.0 / 255) return 0;
    std::vector<double> ratios;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (change(with.at(x, y), bare.at(x, y)) >= most / 2)
                ratios.push_back(ContrastRatio(Luminance(ink), Luminance(bare.at(x, y))));
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 10];
}

}  // namespace picture
