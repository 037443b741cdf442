// Colliders: the shapes an object touches with in 2D physics.
//
// A collider's sizes are in its object's local units; the physics system
// multiplies them by the object's world (lossy) scale every fixed step and
// rebuilds the shape when the result changes, so a collider on a rect
// transform of a world-space canvas (scaled e.g. 0.02 into the world) has
// its drawn size. The fields are plain data: change them at any time, they
// take effect before the next physics step. The component's enabled switch
// works the same way: a disabled collider touches nothing and point queries
// ignore it.
//
// An object with colliders and no Rigidbody2D gets a body that follows the
// object's transform: static while the transform stays where it was (walls;
// what rests on them can sleep), kinematic from the first step it moved
// (tweened and animated obstacles).
// With a Rigidbody2D on the same object the colliders belong to that body.
// Colliders on children do not join a parent's body; give the child its own.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace eng {

// A collider's shape in its body's frame, in world units (scale applied).
struct ShapeDesc {
    enum class Kind { None, Circle, Polygon };
    Kind kind = Kind::None;    // None: nothing to touch with (zero scale, bad data)
    Vec2 center;               // circle centre
    float radius = 0;          // circle radius
    std::vector<Vec2> points;  // polygon corners
    bool operator==(const ShapeDesc&) const = default;
};

// What a collider's shape was last worked out from (the physics system's
// change check): its own fields and the world scale, bit for bit.
struct ShapeKey {
    bool set = false;
    Vec2 scale, offset, size;
    std::vector<Vec2> points;
};

class Collider2D : public Component {
  public:
    bool isTrigger = false;
    Vec2 offset;  // local units, from the object's position
    float bounciness = 0;
    float friction = 0.4f;

    // The shape at this world scale. Called by the physics system.
    virtual ShapeDesc Shape(Vec2 scale) const = 0;
    // What is wrong with the data, or "" when it is usable.
    virtual std::string Problem() const = 0;
    // Whether Shape(scale) would give what it gave when `key` was stored;
    // if not, stores the present inputs in `key`. Asked for every collider
    // at every step, so the usual answer (the same) is found inline, without
    // a call (defined below the shapes).
    bool SameShape(ShapeKey& key, Vec2 scale) const;

    // Registers with the world's PhysicsSystem, and reports bad data once.
    void Awake() override;

  protected:
    // Which shape class this is, so that the change check reads the shape's
    // own inputs directly.
    enum class Form : unsigned char { Circle, Box, Polygon };
    explicit Collider2D(Form form) : form_(form) {}

    void StoreShapeKey(ShapeKey& key, Vec2 scale, Vec2 size, const std::vector<Vec2>* points) const;

    template <class T>
    static void ReflectCommon(TypeBuilder<T>& t) {
        t.Field("isTrigger", static_cast<bool T::*>(&Collider2D::isTrigger));
        t.Field("offset", static_cast<Vec2 T::*>(&Collider2D::offset));
        t.Field("bounciness", static_cast<float T::*>(&Collider2D::bounciness));
        t.Field("friction", static_cast<float T::*>(&Collider2D::friction));
    }

  private:
    Form form_;
};

class CircleCollider2D : public Collider2D {
    PLONK_COMPONENT(CircleCollider2D)
  public:
    float radius = 0.5f;  // local units; scaled by the larger of |scale.x|, |scale.y|

    CircleCollider2D() : Collider2D(Form::Circle) {}
    ShapeDesc Shape(Vec2 scale) const override;
    std::string Problem() const override;
    static void Reflect(TypeBuilder<CircleCollider2D>& t);
};

class BoxCollider2D : public Collider2D {
    PLONK_COMPONENT(BoxCollider2D)
  public:
    Vec2 size{1, 1};  // local units, centred on offset

    BoxCollider2D() : Collider2D(Form::Box) {}
    ShapeDesc Shape(Vec2 scale) const override;
    std::string Problem() const override;
    static void Reflect(TypeBuilder<BoxCollider2D>& t);
};

class PolygonCollider2D : public Collider2D {
    PLONK_COMPONENT(PolygonCollider2D)
  public:
    // A convex outline, 3 to 8 corners in local units, either winding.
    // A list that is not convex is replaced by its convex hull.
    std::vector<Vec2> points;

    PolygonCollider2D() : Collider2D(Form::Polygon) {}
    ShapeDesc Shape(Vec2 scale) const override;
    std::string Problem() const override;
    static void Reflect(TypeBuilder<PolygonCollider2D>& t);
};

inline bool Collider2D::SameShape(ShapeKey& key, Vec2 scale) const {
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    // The shape's own inputs besides offset: a size (a radius in .x) or corners.
    Vec2 size;
    const std::vector<Vec2>* points = nullptr;
    switch (form_) {
        case Form::Circle:
            size = {static_cast<const CircleCollider2D*>(this)->radius, 0};
            break;
        case Form::Box:
            size = static_cast<const BoxCollider2D*>(this)->size;
            break;
        case Form::Polygon:
            points = &static_cast<const PolygonCollider2D*>(this)->points;
            break;
    }
    std::size_t n = points ? points->size() : 0;
    if (key.set && same(key.scale, scale) && same(key.offset, offset) && same(key.size, size) &&
        key.points.size() == n &&
        (n == 0 || std::memcmp(key.points.data(), points->data(), n * sizeof(Vec2)) == 0))
        return true;
    StoreShapeKey(key, scale, size, points);
    return false;
}

}  // namespace eng
