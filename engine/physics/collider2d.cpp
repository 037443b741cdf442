/*
 * Turns each collider's fields into a shape in its body's frame. Shape() applies the scale and
 * gives Kind::None for data it cannot use, while Problem() looks at the unscaled fields and words
 * a message that Awake() logs. StoreShapeKey() saves the inputs that SameShape() compares later,
 * so Shape() need not run again while they stay equal.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/physics/physics_system.h"

namespace eng {
namespace {

// Below this a scaled shape is too small for Box2D (its welding tolerance is
// half its linear slop, 0.0025 units): the collider then touches nothing
// until it grows again, as during a pop-in scale tween from zero.
constexpr float kMinExtent = 0.005f;
constexpr int kMaxCorners = 8;  // b2_maxPolygonVertices

// Positive when o, a, b turn left: (0,0), (1,0), (0,1) gives 1. Zero means they lie on one line or
// coincide.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull without collinear or coincident corners.
std::vector<Vec2> Hull(std::vector<Vec2> p) {
    std::sort(p.begin(), p.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return p;
    // The two passes below push at most 2n - 1 entries, so indexing never runs past the end.
    std::vector<Vec2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Starting t at k + 1 keeps the upper chain from popping the last corner of the lower one.
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The upper chain ends on the starting corner again, so that copy is cut: a square reaches k =
    // 5 and keeps 4. Corners all on one line leave 2, which Usable() rejects.
    h.resize(k - 1);
    return h;
}

float Area(const std::vector<Vec2>& p) {
    float a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) * 0.5f;
}

// A polygon Box2D accepts: at least 3 corners no closer than kMinExtent to
// one another, enclosing a real area.
bool Usable(const std::vector<Vec2>& hull) {
    if (hull.size() < 3) return false;
    for (std::size_t i = 0; i < hull.size(); ++i)
        if (Distance(hull[i], hull[(i + 1) % hull.size()]) < kMinExtent) return false;
    // Catches slivers whose edges are long enough: base 1 and height 0.00004 give 0.00002, below
    // the limit of 0.000025.
    return Area(hull) > kMinExtent * kMinExtent;
}

Vec2 Scaled(Vec2 v, Vec2 s) {
    return {v.x * s.x, v.y * s.y};
}

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

void Collider2D::StoreShapeKey(ShapeKey& key, Vec2 scale, Vec2 size,
                               const std::vector<Vec2>* points) const {
    key.set = true;
    key.scale = scale;
    key.offset = offset;
    key.size = size;
    if (points)
        key.points = *points;
    else
        key.points.clear();
}

// Bad data only warns; the object is registered regardless, as its fields may become usable later.
// Register() ignores an object it already has, so several colliders can share one.
void Collider2D::Awake() {
    if (std::string p = Problem(); !p.empty())
        Log::Warn("PHYSICS", gameObject().path() + ": " + TypeName() + ": " + p);
    if (auto* physics = gameObject().world().FindSystem<PhysicsSystem>())
        physics->Register(gameObject());
}

// ---------------------------------------------------------------- circle

ShapeDesc CircleCollider2D::Shape(Vec2 scale) const {
    ShapeDesc d;
    float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    // NaN would pass the size comparison, hence the separate finite test.
    if (!std::isfinite(r) || r < kMinExtent || !Finite(offset)) return d;
    d.kind = ShapeDesc::Kind::Circle;
    d.center = Scaled(offset, scale);
    d.radius = r;
    return d;
}

std::string CircleCollider2D::Problem() const {
    // Written as a negation so that NaN is reported too.
    if (!(radius > 0) || !std::isfinite(radius))
        return "field 'radius': must be a positive number, is " + std::to_string(radius);
    return "";
}

void CircleCollider2D::Reflect(TypeBuilder<CircleCollider2D>& t) {
    ReflectCommon(t);
    t.Field("radius", &CircleCollider2D::radius);
}

// ---------------------------------------------------------------- box

ShapeDesc BoxCollider2D::Shape(Vec2 scale) const {
    ShapeDesc d;
    // Taking absolute values keeps the corners below counter-clockwise under a mirroring scale, as
    // the point query's containment test needs.
    float hx = std::fabs(size.x * scale.x) * 0.5f, hy = std::fabs(size.y * scale.y) * 0.5f;
    if (!std::isfinite(hx) || !std::isfinite(hy) || hx < kMinExtent || hy < kMinExtent ||
        !Finite(offset))
        return d;
    Vec2 c = Scaled(offset, scale);
    d.kind = ShapeDesc::Kind::Polygon;
    d.points = {c + Vec2{-hx, -hy}, c + Vec2{hx, -hy}, c + Vec2{hx, hy}, c + Vec2{-hx, hy}};
    return d;
}

std::string BoxCollider2D::Problem() const {
    if (!(size.x > 0) || !(size.y > 0) || !Finite(size))
        return "field 'size': both sides must be positive, are " + std::to_string(size.x) + " x " +
               std::to_string(size.y);
    return "";
}

void BoxCollider2D::Reflect(TypeBuilder<BoxCollider2D>& t) {
    ReflectCommon(t);
    t.Field("size", &BoxCollider2D::size);
}

// ---------------------------------------------------------------- polygon

ShapeDesc PolygonCollider2D::Shape(Vec2 scale) const {
    ShapeDesc d;
    if (points.size() < 3 || points.size() > kMaxCorners || !Finite(offset)) return d;
    std::vector<Vec2> p;
    p.reserve(points.size());
    for (Vec2 v : points) {
        if (!Finite(v)) return d;
        // The offset is scaled along with the corner. A scale negative on one axis reverses the
        // winding, which Hull() puts right.
        p.push_back(Scaled(v + offset, scale));
    }
    std::vector<Vec2> hull = Hull(std::move(p));
    if (!Usable(hull)) return d;
    d.kind = ShapeDesc::Kind::Polygon;
    d.points = std::move(hull);
    return d;
}

std::string PolygonCollider2D::Problem() const {
    if (points.size() < 3 || points.size() > kMaxCorners)
        return "field 'points': needs 3 to 8 corners, has " + std::to_string(points.size());
    // Must come before Hull(), whose sort needs a consistent order that NaN would break.
    for (Vec2 v : points)
        if (!Finite(v)) return "field 'points': a corner is not a number";
    if (!Usable(Hull(points))) return "field 'points': the corners enclose no area";
    return "";
}

void PolygonCollider2D::Reflect(TypeBuilder<PolygonCollider2D>& t) {
    ReflectCommon(t);
    t.Field("points", &PolygonCollider2D::points);
}

PLONK_REGISTER(CircleCollider2D)
PLONK_REGISTER(BoxCollider2D)
PLONK_REGISTER(PolygonCollider2D)

}  // namespace eng
