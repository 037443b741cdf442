// Small vector, colour and 2D affine types, in world or canvas units.
#pragma once

#include <cmath>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    Vec2 Normalized() const {
        float l = Length();
        return l > 1e-12f ? Vec2{x / l, y / l} : Vec2{};
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-12f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
};

inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).Length();
}
inline float Distance(Vec2 a, Vec2 b) {
    return (a - b).Length();
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Linear RGBA, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// An affine map held in two vectors for products: the linear part
// {a, b, c, d} and the translation {tx, ty, 0, 0}. A product takes the same
// products and sums, in the same order, as the scalar formula
//   {a*o.a + c*o.b, b*o.a + d*o.b, a*o.c + c*o.d, b*o.c + d*o.d,
//    a*o.tx + c*o.ty + tx, b*o.tx + d*o.ty + ty}
// four lanes at a time; each lane rounds as the scalar sum does, so the
// result is the same to the bit.
struct AffineLanes {
    using F4 = float __attribute__((vector_size(16)));
    F4 lin, t;

    // this after o
    AffineLanes After(const AffineLanes& o) const {
        const F4 col0 = __builtin_shufflevector(lin, lin, 0, 1, 0, 1);
        const F4 col1 = __builtin_shufflevector(lin, lin, 2, 3, 2, 3);
        return {col0 * __builtin_shufflevector(o.lin, o.lin, 0, 0, 2, 2) +
                    col1 * __builtin_shufflevector(o.lin, o.lin, 1, 1, 3, 3),
                col0 * __builtin_shufflevector(o.t, o.t, 0, 0, 2, 2) +
                    col1 * __builtin_shufflevector(o.t, o.t, 1, 1, 3, 3) + t};
    }
};

// 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineLanes Lanes(const Affine& m) {
        using F4 = AffineLanes::F4;
        return {F4{m.a, m.b, m.c, m.d}, F4{m.tx, m.ty, 0, 0}};
    }
    static Affine Of(const AffineLanes& l) {
        return {l.lin[0], l.lin[1], l.lin[2], l.lin[3], l.t[0], l.t[1]};
    }
    static Affine TRS(Vec2 t, float rotDeg, Vec2 s) {
        float cs = std::cos(rotDeg * kDeg2Rad), sn = std::sin(rotDeg * kDeg2Rad);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    Affine operator*(const Affine& o) const {  // this after o
        return Of(Lanes(*this).After(Lanes(o)));
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine Inverse() const {
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-20f) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace eng
