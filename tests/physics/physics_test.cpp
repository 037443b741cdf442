// 2D physics: bodies, colliders, contact delivery and point queries, driven
// through whole frames of a world as the game runs them.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"

namespace eng {
namespace {

// The tests count time in frames of this length: Run(60) is one second, in which a free ball drops
// about 4.9 units, and Run(30) is half a second, about 1.2 units.
constexpr double kFrame = 1.0 / 60.0;

// Writes down every contact event it hears.
class Recorder : public Component {
    PLONK_COMPONENT(Recorder)
  public:
    std::vector<std::string> collisions, triggers;
    // Holds only the latest event, since each new one overwrites it. Tests that read it first
    // check that the list above has exactly one entry.
    Collision2D lastCollision;
    Trigger2D lastTrigger;
    bool destroyOther = false;  // as a pot that ends the ball on contact

    void OnCollisionEnter2D(const Collision2D& c) override {
        // The other side can already be gone when the event arrives. Recording "<dead>" makes such
        // a delivery show up as a wrong name in the list instead of a null access.
        collisions.push_back(c.gameObject ? c.gameObject->name() : "<dead>");
        lastCollision = c;
        // The name and the event are stored before the other object is destroyed, so the contact
        // that ends it is still counted.
        if (destroyOther && c.gameObject) Destroy(c.gameObject.get());
    }
    void OnTriggerEnter2D(const Trigger2D& t) override {
        triggers.push_back(t.gameObject ? t.gameObject->name() : "<dead>");
        lastTrigger = t;
        if (destroyOther && t.gameObject) Destroy(t.gameObject.get());
    }
};

class Physics : public ::testing::Test {
  protected:
    Physics() { Log::SetEcho(false); }
    ~Physics() override {
        // Several tests count log lines, so the lines of one test must not be left for the next.
        Log::Clear();
        Log::SetEcho(true);
    }

    // Makes a body that falls unless told otherwise. Tests change its gravity, speed or kinematic
    // state before the first Run, when no step has moved it yet.
    Object& Ball(const std::string& name, Vec2 at, float radius = 0.5f) {
        Object& o = w.CreateObject(name);
        o.transform().SetPosition({at});
        o.AddComponent<Rigidbody2D>();
        o.AddComponent<CircleCollider2D>()->radius = radius;
        return o;
    }
    // A collider with no rigid body: a wall, or an obstacle code moves.
    Object& Block(const std::string& name, Vec2 at, Vec2 size, bool trigger = false) {
        Object& o = w.CreateObject(name);
        o.transform().SetPosition({at});
        auto* box = o.AddComponent<BoxCollider2D>();
        box->size = size;
        box->isTrigger = trigger;
        return o;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) w.Frame(kFrame);
    }
    static Vec2 Pos(const Object& o) { return o.transform().position().xy(); }

    World w;
    // Must stay below w: members are initialised in the order they are declared, and this one
    // calls into the world. It is only a reference to the system that was added there.
    PhysicsSystem& physics = w.AddSystem<PhysicsSystem>();
};

// ---------------------------------------------------------------- bodies

// Placement that overflows (a huge position, scales multiplied up a tree)
// never reaches Box2D, which would stop the program: the object takes no
// part in physics, with one warning, and the others go on.
TEST_F(Physics, ObjectsPlacedBeyondReachTakeNoPartWithAWarning) {
    // 3e38 still fits in a float, whose largest value is about 3.4e38, so this position is finite
    // but too far away. The child below covers the other case, a product that overflows to
    // infinity.
    Object& far = Ball("Far", {3e38f, 0});
    Object& parent = w.CreateObject("Huge");
    parent.transform().SetLocalScale({1e30f, 1e30f, 1});
    Object& child = w.CreateObject("Inside", &parent.transform());
    child.transform().SetLocalScale({1e30f, 1e30f, 1});
    child.transform().SetLocalPosition({1e30f, 0, 0});  // 1e60 in the world: infinite
    child.AddComponent<CircleCollider2D>()->radius = 1;
    // The size is extreme here, not the position. With its top at 3.5 the box could hold the ball
    // at 4, and a free ball reaches about 3.8, so the check for a height below 5 passes either
    // way.
    Object& wide = Block("Wide", {0, 3}, {3e38f, 1});
    Object& ball = Ball("Ball", {1, 5});
    Run(30);
    EXPECT_LT(Pos(ball).y, 5) << "the ordinary ball still falls";
    EXPECT_FLOAT_EQ(Pos(far).x, 3e38f);
    for (const char* name : {"Far", "Inside"}) {
        int warnings = 0;
        // Adds one for each matching line. A warning repeated in each of the 30 frames would give
        // 30, so the count of one shows that an object is reported once and then left alone.
        for (const auto& line : Log::Lines())
            warnings += line.find(std::string("object '") + name +
                                  "': its position is not a finite number within reach") !=
                        std::string::npos;
        EXPECT_EQ(warnings, 1) << name;
    }
    (void)wide;
}

struct FallCase {
    const char* name;
    bool kinematic;
    float gravityScale;
    bool falls;
};

class PhysicsFall : public Physics, public ::testing::WithParamInterface<FallCase> {};

TEST_P(PhysicsFall, GravityMovesOnlyDynamicBodiesAndTheTransformFollows) {
    const FallCase& c = GetParam();
    Object& ball = Ball("Ball", {1, 5});
    auto* rb = ball.GetComponent<Rigidbody2D>();
    // Set after the component was added but before the first frame, so the body must be made from
    // the values as they stand at the first step.
    rb->gravityScale = c.gravityScale;
    rb->SetKinematic(c.kinematic);
    Run(60);
    // Stepping overshoots the exact formula a little. With 60 steps of 1/60 s the drop is 9.81 *
    // 1830 / 3600, about 4.99, against 4.905, which the tolerance of 0.1 allows for.
    if (c.falls) {
        // One second of free fall: about g/2 down, semi-implicit Euler.
        EXPECT_NEAR(Pos(ball).y, 5 - 9.81f * 0.5f, 0.1f);
        EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);
    } else {
        EXPECT_FLOAT_EQ(Pos(ball).y, 5);
    }
    EXPECT_FLOAT_EQ(Pos(ball).x, 1);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PhysicsFall,
                         ::testing::Values(FallCase{"Dynamic", false, 1, true},
                                           FallCase{"NoGravity", false, 0, false},
                                           FallCase{"Kinematic", true, 1, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// Box2D derives a body's mass from the density and area of its shapes. At density 1 this circle
// and box would weigh about 0.785 + 2 = 2.785, so the system has to bring the total to the rigid
// body's own mass.
TEST_F(Physics, MassIsExactlyTheRigidBodysMassOverAllItsColliders) {
    Object& o = Ball("Ball", {0, 0});
    o.AddComponent<BoxCollider2D>()->size = {2, 1};
    o.GetComponent<Rigidbody2D>()->mass = 3;
    Run(1);
    ASSERT_NE(physics.BodyOf(o.id()), nullptr);
    EXPECT_FLOAT_EQ(physics.BodyOf(o.id())->GetMass(), 3);
    // A plain field write with no call to announce it: the body already exists, and the next frame
    // must notice the new value.
    o.GetComponent<Rigidbody2D>()->mass = 0.5f;
    Run(1);
    EXPECT_FLOAT_EQ(physics.BodyOf(o.id())->GetMass(), 0.5f);
}

TEST_F(Physics, VelocitySetBeforeTheFirstStepIsKept) {
    Object& ball = Ball("Ball", {0, 0});
    ball.GetComponent<Rigidbody2D>()->gravityScale = 0;
    // No Box2D body exists yet, so the velocity has to wait on the component until one is made.
    // Half a second at 6 units a second then gives x = 3.
    ball.GetComponent<Rigidbody2D>()->SetVelocity({6, 0});
    Run(30);
    EXPECT_NEAR(Pos(ball).x, 3, 1e-3f);
}

TEST_F(Physics, ThrowSwitchesAKinematicBallToDynamicWhereCodePutIt) {
    // The slingshot's sequence: the ball is held kinematic and moved by code,
    // then switched to dynamic and given its launch velocity.
    Object& ball = Ball("Ball", {0, 0});
    auto* rb = ball.GetComponent<Rigidbody2D>();
    rb->SetKinematic(true);
    Run(5);
    ball.transform().SetPosition({-1, 1, 0});
    Run(1);
    ball.transform().SetPosition({-1.2f, 0.9f, 0});  // pulled further, after physics
    rb->SetKinematic(false);
    rb->SetVelocity({5, 5});
    Run(1);
    // One step from the last place code chose: -1.2 + 5 / 60 is about -1.117. Starting from the
    // place physics last saw, -1, would give about -0.917. Only x is checked for position because
    // gravity acts on y.
    EXPECT_NEAR(Pos(ball).x, -1.2f + 5 * kFrame, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 5, 1e-3f);
}

TEST_F(Physics, CodeThatMovesADynamicBodyTeleportsIt) {
    Object& ball = Ball("Ball", {0, 0});
    ball.GetComponent<Rigidbody2D>()->gravityScale = 0;
    Run(2);
    // With gravity off the ball must stay exactly where it is put. If the system drove the body
    // there with a velocity, the ball could arrive late or drift on.
    ball.transform().SetPosition({4, 4, 0});
    Run(1);
    EXPECT_NEAR(Pos(ball).x, 4, 1e-4f);
    EXPECT_NEAR(Pos(ball).y, 4, 1e-4f);
}

// A physics system added while another world is the current one simulates
// the world it was added to.
TEST(PhysicsWorld, AddedWhileAnotherWorldIsCurrentItMovesItsOwnBodies) {
    World own;
    // Created second, so this is the current world when the system is added to the first one. A
    // system that looked up the current world would leave the ball hanging at 5.
    World later;
    own.AddSystem<PhysicsSystem>();
    Object& ball = own.CreateObject("Ball");
    ball.transform().SetPosition({0, 5, 0});
    ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<CircleCollider2D>()->radius = 0.5f;
    for (int i = 0; i < 30; ++i) own.Frame(kFrame);
    EXPECT_LT(ball.transform().position().y, 4.5f);
}

// ---------------------------------------------------------------- contacts

TEST_F(Physics, CollisionReachesBothObjectsOnceWithTheOtherSide) {
    Object& ball = Ball("Ball", {0, 2});
    Object& floor = Block("Floor", {0, 0}, {10, 1});
    auto* ballRec = ball.AddComponent<Recorder>();
    auto* floorRec = floor.AddComponent<Recorder>();
    // The ball's centre drops from 2 to 1 in about 27 frames. It lies on the floor for the rest of
    // the run, and those frames must add no further events.
    Run(120);  // falls, lands, rests

    ASSERT_EQ(ballRec->collisions, std::vector<std::string>{"Floor"});
    ASSERT_EQ(floorRec->collisions, std::vector<std::string>{"Ball"});
    EXPECT_TRUE(ballRec->triggers.empty());
    // Each side gets the other's collider and rigid body, and its own collider.
    EXPECT_EQ(ballRec->lastCollision.collider.get(), floor.GetComponent<BoxCollider2D>());
    EXPECT_EQ(ballRec->lastCollision.otherCollider.get(), ball.GetComponent<CircleCollider2D>());
    // The floor has no Rigidbody2D, so the ball gets an empty handle here even though the floor
    // does have a Box2D body.
    EXPECT_FALSE(ballRec->lastCollision.rigidbody);
    EXPECT_EQ(floorRec->lastCollision.rigidbody.get(), ball.GetComponent<Rigidbody2D>());
    EXPECT_NEAR(floorRec->lastCollision.point.y, 0.5f, 0.05f);
    // The other's velocity minus our own: the floor sees the ball come down.
    EXPECT_LT(floorRec->lastCollision.relativeVelocity.y, -1);
    // After a drop of one unit the ball lands at about 4.4 units a second. The value has to be
    // taken before the collision is resolved, because afterwards the ball is nearly at rest and
    // both checks would fail.
    EXPECT_GT(ballRec->lastCollision.relativeVelocity.y, 1);
    EXPECT_NEAR(Pos(ball).y, 1.0f, 0.02f);  // resting on top
}

TEST_F(Physics, TriggerReachesBothObjectsOnceAndStopsNothing) {
    Object& ball = Ball("Ball", {0, 3});
    Object& zone = Block("Zone", {0, 0}, {10, 1}, /*trigger=*/true);
    auto* ballRec = ball.AddComponent<Recorder>();
    auto* zoneRec = zone.AddComponent<Recorder>();
    // The ball overlaps the zone for several steps on its way down, yet each side hears of it
    // once. After 1.5 seconds of free fall it is about 11 units lower, far past the zone.
    Run(90);

    EXPECT_EQ(ballRec->triggers, std::vector<std::string>{"Zone"});
    EXPECT_EQ(zoneRec->triggers, std::vector<std::string>{"Ball"});
    EXPECT_EQ(zoneRec->lastTrigger.collider.get(), ball.GetComponent<CircleCollider2D>());
    EXPECT_TRUE(ballRec->collisions.empty());
    EXPECT_TRUE(zoneRec->collisions.empty());
    EXPECT_LT(Pos(ball).y, -1);
}

// A collider's material is plain data: a change made once its body exists
// (here five frames in, before the ball lands) takes effect at the next step,
// and a change back too.
struct MaterialCase {
    const char* name;
    bool trigger, bounce;  // the floor's from the start
    bool triggerLater, bounceLater;
    const char* outcome;  // "through", "rests" or "bounces"
};

class PhysicsMaterial : public Physics, public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(PhysicsMaterial, AChangeToAColliderTakesEffectAtTheNextStep) {
    const MaterialCase& c = GetParam();
    Object& ball = Ball("Ball", {0, 3});
    Object& floor = Block("Floor", {0, 0}, {10, 1}, c.trigger);
    auto* box = floor.GetComponent<BoxCollider2D>();
    box->bounciness = c.bounce ? 1.0f : 0.0f;
    // Long enough for the floor's body to exist and too short for the ball to land, so the changes
    // below act on a live body that has no contact yet.
    Run(5);
    box->isTrigger = c.triggerLater;
    box->bounciness = c.bounceLater ? 1.0f : 0.0f;
    float highest = -100;
    Run(60);  // landed by now
    // A ball that keeps its full bounce lands about 0.64 s after it is let go and is back at its
    // highest point near 1.28 s. This window runs from about 1.08 s to 2.08 s and so contains that
    // peak.
    for (int i = 0; i < 60; ++i) {
        Run(1);
        highest = std::max(highest, Pos(ball).y);
    }
    // The order matters: a ball that fell through also has a highest point below 1.1 in this
    // window and would otherwise read as "rests". A resting centre is at 1 and a full bounce
    // returns to nearly 3. "in between" matches no case, so an unclear result fails.
    const std::string outcome = Pos(ball).y < -1 ? "through"
                                : highest > 2.0f ? "bounces"
                                : highest < 1.1f ? "rests"
                                                 : "in between";
    EXPECT_EQ(outcome, c.outcome) << "end " << Pos(ball).y << ", highest " << highest;
}

// In each row the outcome follows from the later pair of values. The last row is a control: the
// fields are written again unchanged, and the bounce must survive that.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsMaterial,
    ::testing::Values(MaterialCase{"BecomesATrigger", false, false, true, false, "through"},
                      MaterialCase{"StopsBeingATrigger", true, false, false, false, "rests"},
                      MaterialCase{"BecomesBouncy", false, false, false, true, "bounces"},
                      MaterialCase{"StopsBeingBouncy", false, true, false, false, "rests"},
                      MaterialCase{"StaysBouncy", false, true, false, true, "bounces"}),
    [](const ::testing::TestParamInfo<MaterialCase>& p) { return std::string(p.param.name); });

// Colliders that come and go on a body that exists: the floor holds only
// while its wide collider is there, in whichever place of the list.
TEST_F(Physics, CollidersAddedToAndTakenFromABodyThatExistsCountAtTheNextStep) {
    Object& ball = Ball("Ball", {3, 3});
    Object& floor = Block("Floor", {0, 0}, {1, 1});  // narrow: nothing under the ball
    Run(5);
    // A second box on an object whose body was made with one. The ball's left edge is at 2.5 and
    // the narrow box ends at 0.5, so only the new box can hold the ball.
    auto* wide = floor.AddComponent<BoxCollider2D>();
    wide->size = {10, 1};
    Run(60);
    EXPECT_NEAR(Pos(ball).y, 1.0f, 0.05f) << "rests on the wide collider";
    Destroy(floor.GetComponent<BoxCollider2D>());  // the narrow one, first in the list
    // Removing the first collider moves the wide one up in the list. If shapes were matched to
    // colliders by place alone, the wrong one could go, and the ball would drop about 1.2 units in
    // these 30 frames.
    Run(30);
    EXPECT_NEAR(Pos(ball).y, 1.0f, 0.05f) << "the wide one alone still holds it";
    Destroy(wide);
    Run(60);
    EXPECT_LT(Pos(ball).y, -1.0f) << "nothing left under the ball";
}

TEST_F(Physics, ObjectsWithSeveralCollidersHearOneEventWhileTheyTouch) {
    Object& ball = Ball("Ball", {0, 2});
    ball.AddComponent<CircleCollider2D>()->offset = {0.2f, 0};
    Object& floor = Block("Floor", {0, 0}, {10, 1});
    // Two circles over two boxes can give up to four touching pairs of shapes. Contacts are
    // counted per pair of objects, so the floor must still hear a single event.
    floor.AddComponent<BoxCollider2D>()->size = {9, 1};
    auto* rec = floor.AddComponent<Recorder>();
    Run(60);
    EXPECT_EQ(rec->collisions.size(), 1u);
}

TEST_F(Physics, DisabledComponentsHearNothingButTheOthersDo) {
    Object& ball = Ball("Ball", {0, 2});
    Block("Floor", {0, 0}, {10, 1});
    auto* off = ball.AddComponent<Recorder>();
    auto* on = ball.AddComponent<Recorder>();
    // Both recorders sit on the same object, so this shows that delivery is decided for each
    // component and not for the object as a whole.
    off->SetEnabled(false);
    Run(60);
    EXPECT_TRUE(off->collisions.empty());
    EXPECT_EQ(on->collisions.size(), 1u);
}

TEST_F(Physics, AnObjectDestroyedByAnEarlierHandlerHearsNoMore) {
    // The ball lands on the seam of two pots in one step; the first pot to
    // hear of it destroys the ball, so the second never sees that ball.
    Object& ball = Ball("Ball", {0, 2});
    auto* ballRec = ball.AddComponent<Recorder>();
    Object& left = Block("Left", {-1, 0}, {2, 1});
    Object& right = Block("Right", {1, 0}, {2, 1});
    auto* l = left.AddComponent<Recorder>();
    auto* r = right.AddComponent<Recorder>();
    // The test does not rely on which pot hears first. Both are set to destroy the ball, and the
    // check below adds the two counts: 2 would mean that the destroyed ball was still reported.
    l->destroyOther = r->destroyOther = true;
    // A handle turns empty when its object is destroyed, so it can be tested afterwards, while the
    // reference ball must no longer be used.
    Handle<Object> handle = ball;
    Run(60);

    EXPECT_FALSE(handle);
    EXPECT_EQ(l->collisions.size() + r->collisions.size(), 1u);
    (void)ballRec;  // freed with the ball; only the pots' counts are read
}

TEST_F(Physics, LaterComponentsOfAnObjectHearNothingOnceTheOtherIsDestroyed) {
    Object& ball = Ball("Ball", {0, 2});
    Object& pot = Block("Pot", {0, 0}, {2, 1});
    // Added before the second recorder and expected to hear first. Both belong to the same
    // contact, so delivery has to check again between two components that the other object is
    // still alive.
    auto* breaker = pot.AddComponent<Recorder>();
    auto* after = pot.AddComponent<Recorder>();
    breaker->destroyOther = true;
    Handle<Object> handle = ball;
    Run(60);
    EXPECT_FALSE(handle);
    EXPECT_EQ(breaker->collisions.size(), 1u);
    EXPECT_TRUE(after->collisions.empty());
}

// ---------------------------------------------------------------- moving, switching off

TEST_F(Physics, TweenedObstaclePushesARestingBallInsteadOfPassingThrough) {
    Block("Floor", {0, -0.5f}, {40, 1});
    Object& ball = Ball("Ball", {0, 0.5f});
    Object& pusher = Block("Pusher", {-3, 1}, {1, 2});
    Run(30);  // the ball settles
    // The tween only changes the transform, and physics has to turn that into a push. The pusher's
    // right face ends at 3 + 0.5 = 3.5, so a ball of radius 0.5 pushed ahead of it has its centre
    // at 4 or beyond, less the 0.05 of slack.
    tweens::Move(pusher, {3, 1, 0}, 1.0);
    Run(90);
    // The pusher's right face ends at x = 3.5; a ball it went through would
    // have stayed near 0.
    EXPECT_GT(Pos(ball).x, 3.5f + 0.5f - 0.05f);
}

TEST_F(Physics, CollidersAreStaticUntilSomethingMovesThemAndRestingBallsSleep) {
    Object& floor = Block("Floor", {0, -0.5f}, {40, 1});
    Object& ball = Ball("Ball", {0, 0.5f});
    Object& pusher = Block("Pusher", {-3, 1}, {1, 2});
    Run(120);
    EXPECT_EQ(physics.BodyOf(floor.id())->GetType(), b2_staticBody);
    EXPECT_EQ(physics.BodyOf(pusher.id())->GetType(), b2_staticBody);
    // Box2D puts a body to sleep after a short time at rest, and two seconds are ample. Colliders
    // that count as moving while they stand still could keep the ball awake, which is why the
    // types are checked first.
    EXPECT_FALSE(physics.BodyOf(ball.id())->IsAwake());
    tweens::Move(pusher, {3, 1, 0}, 1.0);
    // Two frames are enough for the moving collider to become kinematic, while the floor, which
    // nobody moved, must stay static.
    Run(2);
    EXPECT_EQ(physics.BodyOf(pusher.id())->GetType(), b2_kinematicBody);
    EXPECT_EQ(physics.BodyOf(floor.id())->GetType(), b2_staticBody);
    Run(90);
    EXPECT_GT(Pos(ball).x, 3.5f + 0.5f - 0.05f);  // pushed along, as before
}

// A floor that starts to move while a ball rests on it changes body type
// under the ball: their touch goes on, with no second event.
TEST_F(Physics, ABodyStartingToMoveUnderARestingBallMakesNoNewTouch) {
    Object& ball = Ball("Ball", {0, 2});
    Object& lift = Block("Lift", {0, 0}, {10, 1});
    auto* ballRec = ball.AddComponent<Recorder>();
    auto* liftRec = lift.AddComponent<Recorder>();
    Run(120);
    ASSERT_EQ(ballRec->collisions.size(), 1u);
    // Box2D drops a body's contacts when its type changes and finds them again at a later step.
    // That new contact must be recognised as the old touch, or both recorders would reach two.
    tweens::Move(lift, {1, 0, 0}, 1.0);  // slides away under the ball
    Run(90);
    // The tween ends after 60 of the 90 frames, so half a second of standing still has not turned
    // the lift back into a static body.
    EXPECT_EQ(physics.BodyOf(lift.id())->GetType(), b2_kinematicBody);
    EXPECT_EQ(ballRec->collisions.size(), 1u);
    EXPECT_EQ(liftRec->collisions.size(), 1u);
    EXPECT_NEAR(Pos(ball).y, 1.0f, 0.05f);  // still on it
}

TEST_F(Physics, KinematicBodyPutFarAwayJumpsInsteadOfSweepingThrough) {
    Block("Floor", {0, -0.5f}, {40, 1});
    Object& resting = Ball("Resting", {0, 0.5f});
    Object& held = Ball("Held", {-4, 0.5f});
    held.GetComponent<Rigidbody2D>()->SetKinematic(true);
    Run(30);
    // Eight units in one frame would be a speed of 480 units a second. A sweep at that speed would
    // hit the resting ball, so a jump this large has to place the body directly.
    held.transform().SetPosition({4, 0.5f, 0});  // past the resting ball in one frame
    Run(30);
    EXPECT_NEAR(Pos(resting).x, 0, 1e-3f);
    EXPECT_NEAR(Pos(held).x, 4, 1e-3f);
}

TEST_F(Physics, FastBallDoesNotTunnelThroughAThinWall) {
    Object& ball = Ball("Ball", {0, 0}, 0.1f);
    ball.GetComponent<Rigidbody2D>()->gravityScale = 0;
    ball.GetComponent<Rigidbody2D>()->SetVelocity({300, 0});  // 5 units a step
    // The wall covers only x = 2.975 to 3.025. A ball checked just at the end of each step could
    // pass from one side to the other without ever overlapping it.
    Block("Wall", {3, 0}, {0.05f, 4});
    Run(10);
    EXPECT_LT(Pos(ball).x, 3);
}

TEST_F(Physics, SpinningObstacleTurnsWithItsTransform) {
    Object& ring = Block("Ring", {0, 0}, {4, 0.2f});
    Run(1);
    for (int i = 0; i < 18; ++i) {
        // Eighteen turns of 5 degrees make 90. The transform counts in degrees and the Box2D body
        // in radians, hence the conversion below, and the tight tolerance shows that no error
        // builds up over the turns.
        ring.transform().SetRotation(ring.transform().rotation() + 5);
        Run(1);
    }
    b2Body* body = physics.BodyOf(ring.id());
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->GetAngle() * kRad2Deg, 90, 0.01f);
}

struct OffCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the case list capture nothing.
    void (*switchOff)(Object& wall);
};

class PhysicsSwitchOff : public Physics, public ::testing::WithParamInterface<OffCase> {};

TEST_P(PhysicsSwitchOff, WallStopsTouchingBeforeTheNextStep) {
    Object& wall = Block("Floor", {0, 0}, {10, 1});
    Object& ball = Ball("Ball", {0, 1});
    Run(30);
    ASSERT_NEAR(Pos(ball).y, 1, 0.02f);
    GetParam().switchOff(wall);
    // Asked before another frame has run, so the query must already leave the wall out although
    // the simulation has not stepped since. The point is the wall's centre and lies outside the
    // ball, which reaches down only to 0.5.
    EXPECT_EQ(physics.OverlapPoint({0, 0}), nullptr);
    Run(30);
    // The ball may have come to rest or even fallen asleep. Losing its support has to set it
    // moving again, and half a second takes it from 1 to about -0.2.
    EXPECT_LT(Pos(ball).y, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsSwitchOff,
    ::testing::Values(
        OffCase{"Destroyed", [](Object& o) { Destroy(&o); }},
        OffCase{"Inactive", [](Object& o) { o.SetActive(false); }},
        OffCase{"ColliderDisabled",
                [](Object& o) { o.GetComponent<BoxCollider2D>()->SetEnabled(false); }},
        OffCase{"ColliderDestroyed", [](Object& o) { Destroy(o.GetComponent<BoxCollider2D>()); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Physics, ReactivatedWallTouchesAgain) {
    Object& wall = Block("Floor", {0, 0}, {10, 1});
    wall.SetActive(false);
    Object& ball = Ball("Ball", {0, 3});
    Run(10);
    // Only the ball counts: an inactive object has no body at all, not merely one that is switched
    // off.
    EXPECT_EQ(physics.bodyCount(), 1u);
    wall.SetActive(true);
    Run(60);
    EXPECT_NEAR(Pos(ball).y, 1, 0.02f);
}

// ---------------------------------------------------------------- shapes and scale

TEST_F(Physics, CollidersOnAScaledCanvasHaveTheirWorldSize) {
    // A canvas of 50 units per world unit, as level layouts use.
    Object& canvas = w.CreateObject("Canvas");
    canvas.transform().SetLocalScale({0.02f, 0.02f, 1});
    Object& target = w.CreateObject("Target", &canvas.transform());
    target.AddComponent<BoxCollider2D>()->size = {200, 50};  // 4 x 1 in the world
    // The box reaches x = 2 when its size is scaled once. Scaled twice it would be 0.08 wide and
    // the ball at 1.5 would miss it, so landing here checks the width as well as the height.
    Object& ball = Ball("Ball", {1.5f, 3});
    Run(90);
    EXPECT_NEAR(Pos(ball).y, 0.5f + 0.5f, 0.02f);
}

TEST_F(Physics, RadiusChangeReshapesWithoutANewContact) {
    Block("Floor", {0, 0}, {10, 1});
    Object& ball = Ball("Ball", {0, 0.75f}, 0.25f);
    auto* rec = ball.AddComponent<Recorder>();
    Run(30);
    ASSERT_EQ(rec->collisions.size(), 1u);
    // The larger circle starts 0.25 deep in the floor and is pushed up until its centre is at 1.
    // However the shape is rebuilt underneath, the two objects never stopped touching, so no
    // second event may follow.
    ball.GetComponent<CircleCollider2D>()->radius = 0.5f;
    Run(60);
    EXPECT_NEAR(Pos(ball).y, 1.0f, 0.02f);
    EXPECT_EQ(rec->collisions.size(), 1u);
}

TEST_F(Physics, ScaleTweenFromZeroMakesTheShapeAppear) {
    Object& floor = Block("Floor", {0, 0}, {10, 1});
    floor.transform().SetLocalScale({0, 0, 1});
    // At scale 0 the box has no area, so there is no shape to give to Box2D. The object must stay
    // able to gain one later.
    Run(2);
    EXPECT_EQ(physics.OverlapPoint({0, 0}), nullptr);
    // The floor is at full size after about 12 frames, while the ball needs about 27 to come down
    // to it, so the shape is complete before the landing.
    tweens::Scale(floor, {1, 1, 1}, 0.2);
    Object& ball = Ball("Ball", {0, 2});
    Run(90);
    EXPECT_NEAR(Pos(ball).y, 1, 0.02f);
}

// A shape's own fields and its object's scale, changed between steps, take
// effect at the next step: a ball dropped on the changed floor rests on its
// new top, 1.5 rather than 0.5.
struct ReshapeCase {
    const char* name;
    // Builds the first shape, with its top at 0.5, before any frame runs. The change is made one
    // frame later, when the body exists.
    void (*make)(Object& floor);
    void (*change)(Object& floor);
};

class PhysicsReshape : public Physics, public ::testing::WithParamInterface<ReshapeCase> {};

TEST_P(PhysicsReshape, FieldsChangedBetweenStepsTakeEffectAtTheNext) {
    Object& floor = w.CreateObject("Floor");
    GetParam().make(floor);
    Object& ball = Ball("Ball", {0, 4});
    Run(1);
    GetParam().change(floor);
    // The ball has 2 units to fall, which takes about 0.64 s, and the rest of the two seconds lets
    // it settle before its height is compared with the tight tolerance.
    Run(120);
    EXPECT_NEAR(Pos(ball).y, 1.5f + 0.5f, 0.02f);
}

void MakeBox(Object& o) {
    o.AddComponent<BoxCollider2D>()->size = {10, 1};
}
void MakeSlab(Object& o) {
    auto p = std::make_unique<PolygonCollider2D>();
    // The same 10 by 1 outline as the box. The points are filled in before the component joins the
    // object, so it never wakes with an empty outline.
    p->points = {{-5, -0.5f}, {5, -0.5f}, {5, 0.5f}, {-5, 0.5f}};
    o.AddComponent(std::move(p));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsReshape,
    ::testing::Values(ReshapeCase{"BoxSize", MakeBox,
                                  [](Object& o) {
                                      // Half of the new height is 1.5, and the box stays centred
                                      // on the object.
                                      o.GetComponent<BoxCollider2D>()->size = {10, 3};
                                  }},
                      ReshapeCase{"BoxOffset", MakeBox,
                                  [](Object& o) {
                                      // The height stays 1, so the top is at 1 + 0.5 = 1.5.
                                      o.GetComponent<BoxCollider2D>()->offset = {0, 1};
                                  }},
                      ReshapeCase{"ObjectScale", MakeBox,
                                  [](Object& o) {
                                      // The size field stays as it was: 0.5 times the scale of 3
                                      // gives 1.5.
                                      o.transform().SetLocalScale({1, 3, 1});
                                  }},
                      ReshapeCase{"PolygonPoints", MakeSlab,
                                  [](Object& o) {
                                      // Only the two upper corners rise, so the number of points
                                      // stays the same. A check that compared counts alone would
                                      // miss this change.
                                      o.GetComponent<PolygonCollider2D>()->points = {
                                          {-5, -0.5f}, {5, -0.5f}, {5, 1.5f}, {-5, 1.5f}};
                                  }},
                      ReshapeCase{"PolygonOffset", MakeSlab,
                                  [](Object& o) {
                                      o.GetComponent<PolygonCollider2D>()->offset = {0, 1};
                                  }}),
    [](const auto& param) { return std::string(param.param.name); });

// A spinning ball keeps its spin with rotation free, holds still while
// rotation is frozen, and spins again once it is free.
TEST_F(Physics, FrozenRotationHoldsTheTurnUntilReleased) {
    // Makes one physics step match one frame, so that ten frames at 90 degrees a second turn the
    // ball by about 15.
    w.time().fixedDeltaTime = kFrame;
    physics.SetGravity({0, 0});
    Object& ball = Ball("Ball", {0, 0});
    auto* rb = ball.GetComponent<Rigidbody2D>();
    rb->angularDrag = 0;
    rb->SetAngularVelocity(90);
    Run(10);
    float turned = ball.transform().rotation();
    EXPECT_GT(turned, 10);
    rb->freezeRotation = true;
    Run(10);
    // Compared exactly on purpose: while frozen, the transform must not even pick up rounding from
    // being written back.
    EXPECT_EQ(ball.transform().rotation(), turned);
    rb->freezeRotation = false;
    // Box2D clears a body's spin when its fixed rotation flag changes. This frame lets the release
    // reach the body first, so that the spin set next is not wiped out.
    Run(1);
    rb->SetAngularVelocity(90);
    Run(10);
    EXPECT_GT(ball.transform().rotation(), turned + 10);
}

struct BadShape {
    const char* name;
    void (*make)(Object&);
    // The quoted field name that the log must contain, so the report tells which value is bad and
    // not just which object.
    const char* field;
};

class PhysicsBadData : public Physics, public ::testing::WithParamInterface<BadShape> {};

TEST_P(PhysicsBadData, IsReportedOnceAndTouchesNothing) {
    // Filled before it wakes, as the scene loader does.
    Object& o = w.CreateObject("Broken", nullptr, /*constructing=*/true);
    GetParam().make(o);
    w.FinishConstruction(o);
    Object& ball = Ball("Ball", {0, 2});
    Run(60);
    // Counts every line that names the object. The bad shape is there for all 60 frames, so one
    // report means that the system remembers having complained.
    int reports = 0;
    for (const std::string& line : Log::Lines())
        reports += line.find("Broken") != std::string::npos;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(Log::Contains(GetParam().field));
    // The broken object lies right in the ball's path. A shape replaced by some default could
    // catch the ball, while a rejected one lets it fall through.
    EXPECT_LT(Pos(ball).y, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBadData,
    ::testing::Values(BadShape{"NegativeRadius",
                               [](Object& o) { o.AddComponent<CircleCollider2D>()->radius = -1; },
                               "'radius'"},
                      BadShape{"FlatBox",
                               [](Object& o) {
                                   o.AddComponent<BoxCollider2D>()->size = {5, 0};
                               },
                               "'size'"},
                      BadShape{"TwoCorners",
                               [](Object& o) {
                                   auto* p = std::make_unique<PolygonCollider2D>().release();
                                   p->points = {{-1, 0}, {1, 0}};
                                   // The raw pointer is used only to fill in the points. Wrapping
                                   // it again here hands the ownership to the object.
                                   o.AddComponent(std::unique_ptr<Component>(p));
                               },
                               "'points'"},
                      BadShape{"CollinearCorners",
                               [](Object& o) {
                                   auto* p = std::make_unique<PolygonCollider2D>().release();
                                   // Three corners are enough by count but enclose no area, so
                                   // counting the points is not a sufficient check.
                                   p->points = {{-1, 0}, {0, 0}, {1, 0}};
                                   o.AddComponent(std::unique_ptr<Component>(p));
                               },
                               "'points'"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Physics, BadMassIsReportedAndReplacedByOne) {
    Object& o = w.CreateObject("Heavy", nullptr, /*constructing=*/true);
    o.AddComponent<Rigidbody2D>()->mass = -2;
    o.AddComponent<CircleCollider2D>();
    w.FinishConstruction(o);
    Run(1);
    EXPECT_TRUE(Log::Contains("'mass'"));
    // Unlike a bad shape, a bad mass does not take the object out of physics: the body exists and
    // uses 1 instead.
    EXPECT_FLOAT_EQ(physics.BodyOf(o.id())->GetMass(), 1);
}

TEST_F(Physics, PolygonTouchesWithItsHull) {
    Object& ramp = w.CreateObject("Ramp");
    auto* p = std::make_unique<PolygonCollider2D>().release();
    p->points = {{-2, 0}, {2, 0}, {0, 1}, {0, 0.2f}};  // (0, 0.2) lies inside
    ramp.AddComponent(std::unique_ptr<Component>(p));
    Run(1);
    EXPECT_NE(physics.OverlapPoint({0, 0.9f}), nullptr);
    // The sloping side is only 0.25 high at x = 1.5, so this point lies inside the bounding box
    // but outside the hull. The query has to test the real outline.
    EXPECT_EQ(physics.OverlapPoint({1.5f, 0.9f}), nullptr);
}

// ---------------------------------------------------------------- point queries

TEST_F(Physics, OverlapPointFindsEnabledCollidersUnderThePoint) {
    Object& ball = Ball("Ball", {2, 0});
    Object& hidden = Ball("Hidden", {-2, 0});
    hidden.GetComponent<CircleCollider2D>()->SetEnabled(false);
    Object& zone = Block("Zone", {0, 3}, {1, 1}, /*trigger=*/true);
    Object& turned = Block("Turned", {0, -3}, {4, 0.5f});
    turned.transform().SetRotation(90);  // now 0.5 wide, 4 high

    struct Probe {
        Vec2 at;
        bool triggers;
        Component* expect;
    };
    // The ball's rim is at x = 2.5, between the second and third probes. The last two tell whether
    // the turn is applied: the turned box spans x from -0.25 to 0.25 and y from -5 to -1, whereas
    // unturned it would miss (0, -4.5) and contain (1, -3).
    const Probe probes[] = {
        {{2, 0}, false, ball.GetComponent<CircleCollider2D>()},
        {{2.45f, 0}, false, ball.GetComponent<CircleCollider2D>()},  // inside the rim
        {{2.55f, 0}, false, nullptr},
        {{-2, 0}, false, nullptr},  // disabled
        {{0, 3}, false, nullptr},   // triggers are left out by default
        {{0, 3}, true, zone.GetComponent<BoxCollider2D>()},
        {{0, -4.5f}, false, turned.GetComponent<BoxCollider2D>()},
        {{1, -3}, false, nullptr},
    };
    // Before any step, and again after one: the query reads the transforms.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Probe& p : probes)
            EXPECT_EQ(physics.OverlapPoint(p.at, p.triggers), p.expect)
                << "pass " << pass << " at " << p.at.x << "," << p.at.y;
        // Keeps the ball at (2, 0) through the coming frame, so the same expected answers hold in
        // the second pass.
        ball.GetComponent<Rigidbody2D>()->gravityScale = 0;
        Run(1);
    }
    // The static form takes no system as argument and must find the one in this test's world.
    EXPECT_EQ(Physics2D::OverlapPoint({2, 0}), ball.GetComponent<CircleCollider2D>());
}

TEST(Physics2D, WithoutAPhysicsSystemQueriesAreEmpty) {
    World w;
    Object& o = w.CreateObject("Ball");
    o.AddComponent<CircleCollider2D>();
    w.Frame(kFrame);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    // With no system to ask, the static call falls back to the usual downward gravity instead of
    // failing.
    EXPECT_EQ(Physics2D::gravity(), Vec2(0, -9.81f));
}

TEST_F(Physics, GravityCanBeChangedAndWakesRestingBodies) {
    Block("Floor", {0, 0}, {10, 1});
    Object& ball = Ball("Ball", {0, 1});
    Run(180);  // long enough for the ball to fall asleep
    // A sleeping body does not respond to gravity in Box2D, so the system has to wake it when the
    // value changes. Half a second upwards then takes the ball from 1 to about 2.2.
    physics.SetGravity({0, 9.81f});
    EXPECT_EQ(Physics2D::gravity(), Vec2(0, 9.81f));
    Run(30);
    EXPECT_GT(Pos(ball).y, 2);
}

// ---------------------------------------------------------------- reproducible

std::vector<Vec2> Scenario() {
    // Each call builds its own world, so two runs can differ only if something outside it leaks in
    // or the simulation depends on things such as memory addresses.
    World w;
    w.AddSystem<PhysicsSystem>();
    Object& floor = w.CreateObject("Floor");
    floor.AddComponent<BoxCollider2D>()->size = {20, 1};
    Object& spinner = w.CreateObject("Spinner");
    spinner.transform().SetPosition({0, 3, 0});
    spinner.AddComponent<BoxCollider2D>()->size = {3, 0.2f};
    // Loops without end, so the bar goes on stirring the balls through all four seconds and a
    // small difference has time to grow.
    tweens::RotateZ(spinner, 360, 2).SetLoops(-1);
    std::vector<Object*> balls;
    for (int i = 0; i < 12; ++i) {
        Object& b = w.CreateObject("Ball" + std::to_string(i));
        // The balls stand 0.45 apart from -2.5 to 2.45, just over their width of 0.4, at heights
        // of 5, 5.3 and 5.6 in turn. None overlap at the start, and they reach the bar at
        // different times.
        b.transform().SetPosition(
            {-2.5f + 0.45f * static_cast<float>(i), 5.0f + 0.3f * static_cast<float>(i % 3)});
        b.AddComponent<Rigidbody2D>();
        b.AddComponent<CircleCollider2D>()->radius = 0.2f;
        balls.push_back(&b);
    }
    std::vector<Vec2> trace;
    for (int f = 0; f < 240; ++f) {
        w.Frame(kFrame);
        // Stored frame by frame in the order of creation, so sample i is ball i % 12 in frame i /
        // 12, which helps to trace a reported divergence.
        for (Object* b : balls) trace.push_back(b->transform().position().xy());
    }
    return trace;
}

TEST(PhysicsDeterminism, TwoIdenticalRunsGiveIdenticalPositions) {
    std::vector<Vec2> a = Scenario(), b = Scenario();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Exact equality with no tolerance, because the runs must match bit for bit in effect. It
        // stops at the first difference, as later samples would mostly repeat the same failure.
        ASSERT_EQ(a[i], b[i]) << "diverged at sample " << i;
    }
}

}  // namespace
}  // namespace eng
