// Tweens: a value of an object (position, scale, rotation, a colour...) moved
// toward a target over a time with an easing curve. The start value is taken
// when the tween first advances (and OnStart runs then); a tween advances in
// the frame it was made. A finished tween runs OnComplete once and is
// disposed of. A tween dies with its target object. Loops restart from the
// start value; -1 loops for ever.
#pragma once

#include <array>
#include <functional>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {

class Object;

enum class Ease { Linear, InOutSine, InOutBack, OutQuad, OutBack };
float Evaluate(Ease ease, float t);

using TweenValue = std::array<float, 4>;

class Tween {
  public:
    Tween& SetEase(Ease ease) {
        ease_ = ease;
        return *this;
    }
    Tween& SetLoops(int loops) {
        loops_ = loops;
        return *this;
    }
    Tween& SetDelay(double seconds) {
        delay_ = seconds;
        return *this;
    }
    Tween& OnStart(std::function<void()> fn) {
        onStart_ = std::move(fn);
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    void Kill() { killed_ = true; }

    bool alive() const { return !killed_ && !completed_; }
    Id target() const { return target_; }

    // A tween of any value: get reads the present value at start, set writes
    // the interpolated one. Both must be safe to call while target lives.
    static Tween& Make(Object& target, int channels, std::function<TweenValue()> get,
                       std::function<void(const TweenValue&)> set, TweenValue to, double duration);

  private:
    friend class World;
    // Advances; returns false when the tween is over and may be dropped.
    bool Advance(double dt);

    Id target_;
    int channels_ = 1;
    std::function<TweenValue()> get_;
    std::function<void(const TweenValue&)> set_;
    TweenValue from_{}, to_{};
    double duration_ = 0, elapsed_ = 0, delay_ = 0;
    Ease ease_ = Ease::Linear;
    int loops_ = 1;
    int loopsDone_ = 0;
    bool started_ = false, completed_ = false, killed_ = false;
    std::function<void()> onStart_, onComplete_;
};

// The ready-made tweens of an object's transform.
namespace tweens {
Tween& Move(Object& o, Vec3 to, double duration);           // world position
Tween& MoveLocal(Object& o, Vec3 to, double duration);      // local position
Tween& AnchorPos(Object& o, Vec2 to, double duration);      // anchored position
Tween& Scale(Object& o, Vec3 to, double duration);          // local scale
Tween& RotateZ(Object& o, float degrees, double duration);  // local rotation about z
// Whether any live tween acts on the object.
bool IsTweening(const Object& o);
// Kills every tween of the object.
void Kill(const Object& o);
}  // namespace tweens

}  // namespace eng
