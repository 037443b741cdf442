#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace eng {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// A kinematic body whose transform jumps further than this in one step is
// placed there rather than swept (a ball put back on the slingshot must not
// bat everything on its way).
constexpr float kTeleportDistance = 2.0f;
// A dynamic body's transform further than this from where physics put it
// was moved by code: the body follows.
constexpr float kMovedEpsilon = 1e-4f;

std::uint64_t Key(Id id) {
    return (static_cast<std::uint64_t>(id.index) << 32) | id.gen;
}
Id Unkey(std::uint64_t v) {
    return {static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v & 0xffffffffu)};
}
b2Vec2 B(Vec2 v) {
    return {v.x, v.y};
}
Vec2 V(b2Vec2 v) {
    return {v.x, v.y};
}
float WrapAngle(float radians) {
    // Within half a turn the remainder is the angle itself, bit for bit.
    if (std::fabs(radians) <= kPi) return radians;
    return std::remainder(radians, 2 * kPi);
}
// Whether a pose moved further than `epsilon`; the same pose is no move,
// found without the square root and the remainder.
bool Moved(Vec2 now, Vec2 before, float epsilon) {
    return (now.x != before.x || now.y != before.y) && Distance(now, before) > epsilon;
}
bool Turned(float now, float before, float epsilon) {
    return now != before && std::fabs(WrapAngle(now - before)) > epsilon;
}

bool LiveCollider(const Component& c, Collider2D*& out) {
    out = c.destroyed() ? nullptr : ComponentCast<Collider2D>(const_cast<Component*>(&c));
    return out && out->enabled();
}

// Box2D asserts on values that are not finite; far beyond any level it
// loses all precision too.
constexpr float kReach = 1e7f;
bool Usable(float v) {
    return std::fabs(v) < kReach;  // false for infinities and NaN too
}
bool Usable(const ShapeDesc& s) {
    if (!Usable(s.center.x) || !Usable(s.center.y) || !Usable(s.radius)) return false;
    for (Vec2 p : s.points)
        if (!Usable(p.x) || !Usable(p.y)) return false;
    return true;
}

bool Contains(const ShapeDesc& s, Vec2 p) {
    switch (s.kind) {
        case ShapeDesc::Kind::Circle:
            return Distance(p, s.center) <= s.radius;
        case ShapeDesc::Kind::Polygon:
            // Shape() gives counter-clockwise hulls.
            for (std::size_t i = 0; i < s.points.size(); ++i) {
                Vec2 a = s.points[i], b = s.points[(i + 1) % s.points.size()];
                if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
            }
            return true;
        case ShapeDesc::Kind::None:
            break;
    }
    return false;
}

}  // namespace

struct PhysicsSystem::Impl : b2ContactListener {
    using Pair = std::pair<std::uint64_t, std::uint64_t>;
    struct FixtureRec {
        Id collider;
        b2Fixture* fixture = nullptr;  // null while the shape is None
        ShapeDesc shape;
        ShapeKey key;  // what `shape` was made from
        // The material `materialOf` was given last (that fixture is not
        // read or written again while the collider's stays the same).
        const b2Fixture* materialOf = nullptr;
        bool sensor = false;
        float friction = 0, restitution = 0;
    };
    struct BodyRec {
        Id object;
        b2Body* body = nullptr;
        // Pose after the last step: where a dynamic body left its transform.
        Vec2 lastPos;
        float lastAngle = 0;
        std::vector<FixtureRec> fixtures;
        bool gone = false;
        bool unplaceable = false;  // warned once: a position physics cannot take
        bool moved = false;        // a collider-only object that something has moved
        // The object's rigid body and enabled colliders, as of its
        // componentChanges() count `listedAt` (while `listed`).
        bool listed = false;
        std::uint32_t listedAt = 0;
        Rigidbody2D* rb = nullptr;
        std::vector<Collider2D*> colliders;
        // Whether `fixtures` holds one record per entry of `colliders`, in
        // the same order: true once matched, until either list changes.
        bool matched = false;
    };
    struct Begin {
        Id colA, colB, objA, objB;
        Vec2 point, velA, velB;
        bool trigger = false;
    };

    explicit Impl(World* w) : world(w), b2(B(PhysicsSystem::kDefaultGravity)) {
        b2.SetContactListener(this);
    }

    World* world;
    b2World b2;
    std::vector<std::unique_ptr<BodyRec>> recs;            // registration order
    std::unordered_map<std::uint64_t, BodyRec*> byObject;  // lookup only, never iterated
    std::vector<Begin> begins;
    std::map<Pair, int> touching;  // touching fixture contacts per object pair
    // Pairs touching when one of them changed type, with the steps left in
    // which their touch may begin again (Box2D finds the new contact at the
    // end of one step and begins it in the next).
    std::map<Pair, int> carried;
    bool scanned = false;

    void Register(Object& o) {
        if (byObject.count(Key(o.id()))) return;
        auto r = std::make_unique<BodyRec>();
        r->object = o.id();
        byObject[Key(o.id())] = r.get();
        recs.push_back(std::move(r));
    }

    // Objects whose components woke before the system was added.
    void EnsureScanned() {
        if (scanned || !world) return;
        scanned = true;
        for (Object* o : world->AllObjects())
            for (auto& c : o->components())
                if (!c->destroyed() &&
                    (dynamic_cast<Collider2D*>(c.get()) || dynamic_cast<Rigidbody2D*>(c.get()))) {
                    Register(*o);
                    break;
                }
    }

    static Pair PairOf(b2Contact* c) {
        std::uint64_t a = c->GetFixtureA()->GetBody()->GetUserData().id;
        std::uint64_t b = c->GetFixtureB()->GetBody()->GetUserData().id;
        return {std::min(a, b), std::max(a, b)};
    }

    // Box2D calls these inside Step (and EndContact also when a body or
    // fixture is destroyed): record only. Objects touch while any of their
    // fixtures do; only the first fixture contact of a pair is an entry.
    void EndContact(b2Contact* c) override {
        auto it = touching.find(PairOf(c));
        if (it != touching.end() && --it->second <= 0) touching.erase(it);
    }

    void BeginContact(b2Contact* c) override {
        Pair pair = PairOf(c);
        if (++touching[pair] > 1) return;
        // A touch that went on through a body's change of type is no new one.
        if (auto it = carried.find(pair); it != carried.end()) {
            carried.erase(it);
            return;
        }
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        Begin e;
        e.colA = Unkey(fa->GetUserData().id);
        e.colB = Unkey(fb->GetUserData().id);
        e.objA = Unkey(fa->GetBody()->GetUserData().id);
        e.objB = Unkey(fb->GetBody()->GetUserData().id);
        e.trigger = fa->IsSensor() || fb->IsSensor();
        b2Vec2 p = 0.5f * (fa->GetBody()->GetPosition() + fb->GetBody()->GetPosition());
        if (c->GetManifold()->pointCount > 0) {
            b2WorldManifold wm;
            c->GetWorldManifold(&wm);
            p = wm.points[0];
        }
        e.point = V(p);
        e.velA = V(fa->GetBody()->GetLinearVelocityFromWorldPoint(p));
        e.velB = V(fb->GetBody()->GetLinearVelocityFromWorldPoint(p));
        begins.push_back(e);
    }

    void DropBody(BodyRec& r) {
        if (!r.body) return;
        b2.DestroyBody(r.body);
        r.body = nullptr;
        r.fixtures.clear();
        r.matched = false;
    }

    static void ApplyMass(b2Body& body, float mass) {
        float area = 0;
        for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
            b2MassData md;
            f->GetShape()->ComputeMass(&md, 1.0f);
            area += md.mass;
        }
        if (area > 0) {
            for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext())
                f->SetDensity(mass / area);
            body.ResetMassData();
        } else if (body.GetType() == b2_dynamicBody) {
            b2MassData md;
            md.mass = mass;
            md.center.SetZero();
            md.I = 0;
            body.SetMassData(&md);
        }
    }

    b2Fixture* MakeFixture(b2Body& body, const Collider2D& col, const ShapeDesc& s) {
        b2FixtureDef def;
        b2CircleShape circle;
        b2PolygonShape poly;
        if (s.kind == ShapeDesc::Kind::Circle) {
            circle.m_radius = s.radius;
            circle.m_p = B(s.center);
            def.shape = &circle;
        } else {
            std::vector<b2Vec2> pts;
            for (Vec2 p : s.points) pts.push_back(B(p));
            poly.Set(pts.data(), static_cast<int32>(pts.size()));
            def.shape = &poly;
        }
        def.isSensor = col.isTrigger;
        def.friction = std::max(0.0f, col.friction);
        def.restitution = std::max(0.0f, col.bounciness);
        def.userData.id = Key(col.id());
        return body.CreateFixture(&def);
    }

    // Reshapes a fixture in place, so that its contacts (and their begin
    // events) survive a scale tween. Only the kind of shape needs a new one.
    static bool Reshape(b2Fixture& f, const ShapeDesc& s) {
        b2Shape* shape = f.GetShape();
        if (s.kind == ShapeDesc::Kind::Circle && shape->GetType() == b2Shape::e_circle) {
            auto* c = static_cast<b2CircleShape*>(shape);
            c->m_radius = s.radius;
            c->m_p = B(s.center);
            return true;
        }
        if (s.kind == ShapeDesc::Kind::Polygon && shape->GetType() == b2Shape::e_polygon) {
            std::vector<b2Vec2> pts;
            for (Vec2 p : s.points) pts.push_back(B(p));
            static_cast<b2PolygonShape*>(shape)->Set(pts.data(), static_cast<int32>(pts.size()));
            return true;
        }
        return false;
    }

    // Brings the body's fixtures in line with the object's enabled colliders;
    // returns whether any shape changed (the mass must be spread again).
    std::vector<FixtureRec> nextFixtures;  // scratch for SyncFixtures
    std::vector<bool> keptFixtures;

    // One collider's fixture: its shape worked out again only when what it is
    // made from changed (always for a fresh record), then its material.
    void SyncFixture(FixtureRec& f, Collider2D& col, b2Body& body, Vec2 scale, bool fresh,
                     bool& changed, bool& reshaped) {
        if (!col.SameShape(f.key, scale) || fresh) Remake(f, col, body, scale, changed, reshaped);
        SyncMaterial(f, col);
    }
    static void SyncMaterial(FixtureRec& f, const Collider2D& col) {
        if (!f.fixture) return;
        const float friction = std::max(0.0f, col.friction);
        const float restitution = std::max(0.0f, col.bounciness);
        if (f.materialOf == f.fixture && f.sensor == col.isTrigger && f.friction == friction &&
            f.restitution == restitution)
            return;
        if (f.fixture->IsSensor() != col.isTrigger) f.fixture->SetSensor(col.isTrigger);
        f.fixture->SetFriction(friction);
        f.fixture->SetRestitution(restitution);
        f.materialOf = f.fixture;
        f.sensor = col.isTrigger;
        f.friction = friction;
        f.restitution = restitution;
    }

    // The collider's shape worked out again, and its fixture made, remade,
    // reshaped or dropped to match.
    void Remake(FixtureRec& f, Collider2D& col, b2Body& body, Vec2 scale, bool& changed,
                bool& reshaped) {
        ShapeDesc s = col.Shape(scale);
        if (!Usable(s)) s = ShapeDesc{};  // overflowing data: nothing to touch with
        if (f.fixture && s.kind != ShapeDesc::Kind::None) {
            if (!(f.shape == s)) {
                if (Reshape(*f.fixture, s)) {
                    reshaped = true;
                } else {
                    body.DestroyFixture(f.fixture);
                    f.fixture = MakeFixture(body, col, s);
                    f.materialOf = nullptr;
                }
                changed = true;
            }
        } else if (f.fixture) {
            body.DestroyFixture(f.fixture);
            f.fixture = nullptr;
            changed = true;
        } else if (s.kind != ShapeDesc::Kind::None) {
            f.fixture = MakeFixture(body, col, s);
            f.materialOf = nullptr;
            changed = true;
        }
        f.shape = std::move(s);
    }

    // The object's rigid body and enabled colliders, looked up again only
    // when its components changed.
    static void ListComponents(BodyRec& r, const Object& o) {
        if (r.listed && r.listedAt == o.componentChanges()) return;
        r.listed = true;
        r.listedAt = o.componentChanges();
        r.matched = false;
        r.rb = o.GetComponent<Rigidbody2D>();
        r.colliders.clear();
        for (auto& c : o.components()) {
            Collider2D* col = nullptr;
            if (LiveCollider(*c, col)) r.colliders.push_back(col);
        }
    }

    bool SyncFixtures(BodyRec& r, Vec2 scale) {
        b2Body& body = *r.body;
        bool changed = false, reshaped = false;
        // Usually the same colliders as at the last step, in the same order:
        // their records are brought up to date where they are.
        if (r.matched) {
            for (std::size_t i = 0, n = r.colliders.size(); i < n; ++i)
                SyncFixture(r.fixtures[i], *r.colliders[i], body, scale, false, changed, reshaped);
        } else {
            Rematch(r, scale, changed, reshaped);
        }
        // Refreshes the broad-phase boxes of shapes changed in place.
        if (reshaped) body.SetTransform(body.GetPosition(), body.GetAngle());
        // A sleeping body would not notice its new shape.
        if (changed) body.SetAwake(true);
        return changed;
    }

    // Colliders came, went or moved in the list since the last step: each
    // keeps its record (found by id), new ones get fresh records, and the
    // fixtures of those gone are dropped.
    void Rematch(BodyRec& r, Vec2 scale, bool& changed, bool& reshaped) {
        b2Body& body = *r.body;
        std::vector<FixtureRec>& next = nextFixtures;
        next.clear();
        keptFixtures.assign(r.fixtures.size(), false);
        for (Collider2D* col : r.colliders) {
            FixtureRec* old = nullptr;
            for (std::size_t i = 0; i < r.fixtures.size(); ++i)
                if (!keptFixtures[i] && r.fixtures[i].collider == col->id()) {
                    keptFixtures[i] = true;
                    old = &r.fixtures[i];
                    break;
                }
            FixtureRec f;
            f.collider = col->id();
            if (old) {
                f.fixture = old->fixture;
                f.shape = std::move(old->shape);
                f.key = std::move(old->key);
            }
            SyncFixture(f, *col, body, scale, !old, changed, reshaped);
            next.push_back(std::move(f));
        }
        for (std::size_t i = 0; i < r.fixtures.size(); ++i)
            if (!keptFixtures[i] && r.fixtures[i].fixture) {
                body.DestroyFixture(r.fixtures[i].fixture);
                changed = true;
            }
        std::swap(r.fixtures, next);
        r.matched = true;
    }

    void Sync(float dt) {
        EnsureScanned();
        bool anyGone = false;
        for (auto& up : recs) {
            BodyRec& r = *up;
            Object* o = world->Resolve(r.object);
            if (!o || o->destroyed()) {
                DropBody(r);
                r.gone = true;
                anyGone = true;
                continue;
            }
            SyncBody(r, *o, dt);
        }
        if (!anyGone) return;
        for (auto& up : recs)
            if (up->gone) byObject.erase(Key(up->object));
        std::erase_if(recs, [](const std::unique_ptr<BodyRec>& r) { return r->gone; });
    }

    // One live object's body brought in line with the object before a step.
    // Out of line on purpose: inlined into the loop above, GCC kept the
    // object's address on the stack and reloaded it for each field; here it
    // stays in a register, and the sync of level 80 takes a quarter less time.
    [[gnu::noinline]] void SyncBody(BodyRec& r, Object& o, float dt) {
        if (!o.activeInHierarchy()) {
            DropBody(r);
            return;
        }
        ListComponents(r, o);
        Rigidbody2D* rb = r.rb;
        if (!rb && r.colliders.empty()) {
            DropBody(r);
            return;
        }

        Transform& t = o.transform();
        Vec2 pos = t.position().xy();
        float angle = t.rotation() * kDeg2Rad;
        if (!Usable(pos.x) || !Usable(pos.y) || !std::isfinite(angle)) {
            // Placement data that overflows (huge positions or scales
            // multiplied up the tree): the object takes no part in physics.
            if (!r.unplaceable)
                Log::Warn("PHYSICS", "object '" + o.name() +
                                         "': its position is not a finite number within "
                                         "reach; it takes no part in physics");
            DropBody(r);
            r.unplaceable = true;
            return;
        }
        bool dynamic = rb && !rb->isKinematic();
        // A collider-only object is a static body until something moves
        // it (so that what rests on it can sleep), kinematic from then on.
        bool fixed = !rb && !r.moved;
        if (fixed && r.body &&
            (Moved(pos, V(r.body->GetPosition()), 0) || Turned(angle, r.body->GetAngle(), 0))) {
            r.moved = true;
            fixed = false;
        }
        b2BodyType type = dynamic ? b2_dynamicBody : fixed ? b2_staticBody : b2_kinematicBody;
        if (!r.body) {
            b2BodyDef def;
            def.type = type;
            def.position = B(pos);
            def.angle = angle;
            def.userData.id = Key(r.object);
            if (rb) {
                def.linearVelocity = B(rb->pendingVelocity_);
                def.angularVelocity = rb->pendingAngular_ * kDeg2Rad;
                rb->pendingVelocity_ = {};
                rb->pendingAngular_ = 0;
            }
            r.body = b2.CreateBody(&def);
            r.lastPos = pos;
            r.lastAngle = angle;
        } else if (r.body->GetType() != type) {
            // Box2D remakes the body's contacts: what touches it now
            // begins again in the next step, which is no new touch.
            for (b2ContactEdge* e = r.body->GetContactList(); e; e = e->next)
                if (e->contact->IsTouching()) carried[PairOf(e->contact)] = 2;
            r.body->SetType(type);
        }
        b2Body& body = *r.body;
        if (rb) {
            body.SetGravityScale(rb->gravityScale);
            body.SetLinearDamping(std::max(0.0f, rb->drag));
            body.SetAngularDamping(std::max(0.0f, rb->angularDrag));
            if (body.IsFixedRotation() != rb->freezeRotation)
                body.SetFixedRotation(rb->freezeRotation);
            body.SetBullet(dynamic && rb->bullet);
        }
        bool changed = SyncFixtures(r, t.lossyScale().xy());
        if (rb && (changed || (dynamic && std::fabs(body.GetMass() - rb->mass) > 1e-6f * rb->mass)))
            ApplyMass(body, rb->mass);

        if (type == b2_staticBody) {
            // Where its transform is, as it has always been.
        } else if (!dynamic) {
            // Reach the transform by the end of the step, pushing what is
            // in the way as a moving body does.
            Vec2 d = pos - V(body.GetPosition());
            float da = WrapAngle(angle - body.GetAngle());
            if (d.Length() > kTeleportDistance) {
                body.SetTransform(B(pos), angle);
                body.SetLinearVelocity({0, 0});
                body.SetAngularVelocity(0);
            } else {
                body.SetLinearVelocity(B(d / dt));
                body.SetAngularVelocity(da / dt);
            }
        } else if (Moved(pos, r.lastPos, kMovedEpsilon) ||
                   Turned(angle, r.lastAngle, kMovedEpsilon)) {
            body.SetTransform(B(pos), angle);
            body.SetAwake(true);
        }
    }

    void WriteBack() {
        for (auto& up : recs) {
            BodyRec& r = *up;
            if (!r.body) continue;
            if (r.body->GetType() != b2_dynamicBody) {
                r.lastPos = V(r.body->GetPosition());
                r.lastAngle = r.body->GetAngle();
                continue;
            }
            Object* o = world->Resolve(r.object);
            if (!o) continue;
            Transform& t = o->transform();
            Vec2 p = V(r.body->GetPosition());
            t.SetPosition({p, t.position().z});
            t.SetRotation(r.body->GetAngle() * kRad2Deg);
            // Read back, so that rounding through the parent chain does not
            // count as a move by code at the next step.
            r.lastPos = t.position().xy();
            r.lastAngle = t.rotation() * kDeg2Rad;
        }
    }

    bool Alive(Id id) const {
        Object* o = world->Resolve(id);
        return o && !o->destroyed();
    }

    // Calls fn on every enabled component of `self`, while both objects live.
    template <class F>
    void DeliverTo(Id self, Id other, F fn) {
        Object* o = world->Resolve(self);
        if (!o || o->destroyed()) return;
        std::vector<Id> ids;  // handlers may add components
        for (auto& c : o->components())
            if (!c->destroyed()) ids.push_back(c->id());
        for (Id id : ids) {
            Object* so = world->Resolve(self);
            if (!so || so->destroyed() || !Alive(other) || !so->activeInHierarchy()) return;
            Component* c = world->ResolveComponent(id);
            if (c && c->enabled()) fn(*c);
        }
    }

    void DeliverCollision(Id self, Id other, Id ownCol, Id otherCol, Vec2 point, Vec2 ownVel,
                          Vec2 otherVel) {
        if (!Alive(self) || !Alive(other)) return;
        Collision2D col;
        Object* oo = world->Resolve(other);
        col.gameObject = oo;
        col.collider = world->ResolveComponent(otherCol);
        col.otherCollider = world->ResolveComponent(ownCol);
        col.rigidbody = oo->GetComponent<Rigidbody2D>();
        col.point = point;
        col.relativeVelocity = otherVel - ownVel;
        DeliverTo(self, other, [&](Component& c) { c.OnCollisionEnter2D(col); });
    }

    void DeliverTrigger(Id self, Id other, Id otherCol) {
        if (!Alive(self) || !Alive(other)) return;
        Trigger2D tr;
        tr.gameObject = world->Resolve(other);
        tr.collider = world->ResolveComponent(otherCol);
        DeliverTo(self, other, [&](Component& c) { c.OnTriggerEnter2D(tr); });
    }

    void Deliver() {
        std::vector<Begin> events = std::move(begins);
        begins.clear();
        for (const Begin& e : events) {
            if (e.trigger) {
                DeliverTrigger(e.objA, e.objB, e.colB);
                DeliverTrigger(e.objB, e.objA, e.colA);
            } else {
                DeliverCollision(e.objA, e.objB, e.colA, e.colB, e.point, e.velA, e.velB);
                DeliverCollision(e.objB, e.objA, e.colB, e.colA, e.point, e.velB, e.velA);
            }
        }
    }

    Collider2D* OverlapPoint(Vec2 p, bool includeTriggers) {
        EnsureScanned();
        for (auto& up : recs) {
            Object* o = world->Resolve(up->object);
            if (!o || o->destroyed() || !o->activeInHierarchy()) continue;
            const Transform& t = o->transform();
            Vec2 scale = t.lossyScale().xy();
            // The point in the body's frame: translated and rotated, not scaled
            // (Shape() applies the scale).
            Vec2 d = p - t.position().xy();
            float a = -t.rotation() * kDeg2Rad;
            Vec2 local{d.x * std::cos(a) - d.y * std::sin(a),
                       d.x * std::sin(a) + d.y * std::cos(a)};
            for (auto& c : o->components()) {
                Collider2D* col = nullptr;
                if (!LiveCollider(*c, col) || (col->isTrigger && !includeTriggers)) continue;
                if (Contains(col->Shape(scale), local)) return col;
            }
        }
        return nullptr;
    }
};

PhysicsSystem::PhysicsSystem(World* world) : impl_(std::make_unique<Impl>(world)) {}

void PhysicsSystem::OnAdded() {
    if (!impl_->world) impl_->world = world();
}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::FixedStep(double dt) {
    if (!impl_->world || dt <= 0) return;
    auto step = static_cast<float>(dt);
    impl_->Sync(step);
    impl_->b2.Step(step, kVelocityIterations, kPositionIterations);
    // Not touching again by then: they parted.
    for (auto it = impl_->carried.begin(); it != impl_->carried.end();)
        it = --it->second <= 0 ? impl_->carried.erase(it) : std::next(it);
    impl_->WriteBack();
    impl_->Deliver();
}

Collider2D* PhysicsSystem::OverlapPoint(Vec2 world, bool includeTriggers) const {
    return impl_->world ? impl_->OverlapPoint(world, includeTriggers) : nullptr;
}

Vec2 PhysicsSystem::gravity() const {
    return V(impl_->b2.GetGravity());
}

void PhysicsSystem::SetGravity(Vec2 g) {
    impl_->b2.SetGravity(B(g));
    // Resting bodies sleep and would not notice.
    for (b2Body* b = impl_->b2.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

void PhysicsSystem::Register(Object& o) {
    impl_->Register(o);
}

b2Body* PhysicsSystem::BodyOf(Id object) const {
    auto it = impl_->byObject.find(Key(object));
    return it == impl_->byObject.end() ? nullptr : it->second->body;
}

std::size_t PhysicsSystem::bodyCount() const {
    return static_cast<std::size_t>(impl_->b2.GetBodyCount());
}

}  // namespace eng
