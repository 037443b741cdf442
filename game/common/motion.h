// Motion the game adds for feel, and the player's wish for less of it.
//
// ReduceMotion(): the preference "ReduceMotion" (1: on; off by default).
// With it on there is no shake, no rising number and no rumble; the same
// information is shown still.
//
// ScreenShake sits on the main camera of a play scene. Kick() (the shards of
// every burst call it) shakes the picture for a fraction of a second through
// the camera's drawOffset: a drawing offset only, so the camera object keeps its exact
// position, and screen-to-world conversions (the pull) are untouched. The
// offset follows a fixed pattern in time, not the shared random generator,
// so a run replays exactly.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace game {

bool ReduceMotion();
void StoreReduceMotion(bool on);

// A short rumble of the pad in use (a throw, a burst, the wheel's stop);
// none with ReduceMotion.
void Rumble(float strength, float seconds);

// A number on a label that counts up to a gain instead of jumping to it
// (won coins). Step() gives the value to show this frame: `counted` says the
// rise since the last frame is a win to count up to; any other change (a
// balance set from outside, coins spent) and every change with ReduceMotion
// shows at once.
class CountUp {
  public:
    float duration = 0.8f;  // seconds from the old value to the new

    int Step(int target, bool counted, float dt);
    bool counting() const { return counting_; }

  private:
    int shown_ = 0, from_ = 0;
    float age_ = 0;
    bool started_ = false, counting_ = false;
};

class ScreenShake : public eng::Component {
    PLONK_COMPONENT(ScreenShake)
  public:
    static eng::Slot<ScreenShake> Instance;

    float amplitude = 0.12f;  // world units at the start of a shake
    float duration = 0.25f;   // seconds

    // Starts a shake of the main camera's picture (or restarts it); nothing
    // with ReduceMotion, or when the scene has no shake.
    static void Kick();

    eng::Vec2 offset() const { return offset_; }
    float timeLeft() const { return left_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(eng::TypeBuilder<ScreenShake>& t);

  private:
    void Apply(eng::Vec2 offset);
    eng::Vec2 offset_{0, 0};
    float left_ = 0;
};

}  // namespace game
