/*
 * Runs timed changes of an object's placement: each factory wraps the reading and writing of one
 * property in two functions, and Make hands the tween to the target's world. Advance then eases
 * the elapsed share of the duration and writes the blended value, returning true while there is
 * more to do. The start value is read on the first step after the delay, not at creation.
 */
#include "engine/core/tween.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

float Evaluate(Ease ease, float t) {
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        // Leaves the 0 to 1 range on both sides: t = 0.25 gives about -0.10 and t = 0.75 about
        // 1.10.
        case Ease::InOutBack:
            return t < 0.5f ? (4.0f * t * t * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                            : ((2.0f * t - 2.0f) * (2.0f * t - 2.0f) *
                                   ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) +
                               2.0f) /
                                  2.0f;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        // Passes the target before settling on it: t = 0.5 gives about 1.09.
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

Tween& Tween::Make(Object& target, int channels, std::function<TweenValue()> get,
                   std::function<void(const TweenValue&)> set, TweenValue to, double duration) {
    auto t = std::make_unique<Tween>();
    // Held by id, so Advance can ask whether the target is alive without touching it.
    t->target_ = target.id();
    t->channels_ = channels;
    t->get_ = std::move(get);
    t->set_ = std::move(set);
    t->to_ = to;
    t->duration_ = duration;
    return target.world().AddTween(std::move(t));
}

bool Tween::Advance(double dt) {
    if (!alive()) return false;
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 1e-9) return true;
        delay_ = 0;
        // Time beyond the delay is dropped: a delay of 0.1 and a step of 0.25 still start the
        // tween at elapsed time 0.
        dt = 0;
    }
    if (!started_) {
        started_ = true;
        // Read once; later loops start from this same value.
        from_ = get_();
        if (onStart_) onStart_();
        // onStart_ may have stopped the tween or destroyed the target, so both are checked before
        // set_ runs.
        if (!alive() || !IsAlive(target_)) return false;
    }
    elapsed_ += dt;
    bool finished = elapsed_ >= duration_ - 1e-9;
    // Exactly 1 at the end, so rounding in the clock cannot leave the value short. A zero duration
    // counts as finished and never reaches the division.
    float t = finished ? 1.0f : static_cast<float>(elapsed_ / duration_);
    float e = Evaluate(ease_, t);
    TweenValue v{};
    for (int i = 0; i < channels_; ++i) v[i] = from_[i] + (to_[i] - from_[i]) * e;
    set_(v);
    if (!finished) return true;
    ++loopsDone_;
    // A negative loops_ repeats without end; 3 means three runs in total.
    if (loops_ < 0 || loopsDone_ < loops_) {
        // The next loop starts again from the start value, keeping any time left over.
        elapsed_ = elapsed_ > duration_ ? elapsed_ - duration_ : 0;
        return true;
    }
    completed_ = true;
    if (onComplete_) onComplete_();
    return false;
}

namespace tweens {
namespace {
TweenValue V3(Vec3 v) {
    return {v.x, v.y, v.z, 0};
}
Vec3 ToV3(const TweenValue& v) {
    return {v[0], v[1], v[2]};
}
}  // namespace

Tween& Move(Object& o, Vec3 to, double duration) {
    // The functions run long after this call, so they capture a handle by value.
    Handle<Object> h(o);
    return Tween::Make(
        o, 3, [h] { return V3(h->transform().position()); },
        [h](const TweenValue& v) { h->transform().SetPosition(ToV3(v)); }, V3(to), duration);
}

Tween& MoveLocal(Object& o, Vec3 to, double duration) {
    Handle<Object> h(o);
    return Tween::Make(
        o, 3, [h] { return V3(h->transform().localPosition()); },
        [h](const TweenValue& v) { h->transform().SetLocalPosition(ToV3(v)); }, V3(to), duration);
}

Tween& AnchorPos(Object& o, Vec2 to, double duration) {
    Handle<Object> h(o);
    return Tween::Make(
        o, 2,
        [h] {
            Vec2 a = h->transform().anchoredPosition();
            return TweenValue{a.x, a.y, 0, 0};
        },
        [h](const TweenValue& v) {
            h->transform().SetAnchoredPosition({v[0], v[1]});
        },
        {to.x, to.y, 0, 0}, duration);
}

Tween& Scale(Object& o, Vec3 to, double duration) {
    Handle<Object> h(o);
    return Tween::Make(
        o, 3, [h] { return V3(h->transform().localScale()); },
        [h](const TweenValue& v) { h->transform().SetLocalScale(ToV3(v)); }, V3(to), duration);
}

// Degrees are blended as plain numbers, with no shortest way round: from 350 to 10 turns back
// through 340 degrees.
Tween& RotateZ(Object& o, float degrees, double duration) {
    Handle<Object> h(o);
    return Tween::Make(
        o, 1,
        [h] {
            return TweenValue{h->transform().localRotation(), 0, 0, 0};
        },
        [h](const TweenValue& v) { h->transform().SetLocalRotation(v[0]); }, {degrees, 0, 0, 0},
        duration);
}

bool IsTweening(const Object& o) {
    return o.world().IsTweening(o.id());
}
void Kill(const Object& o) {
    o.world().KillTweens(o.id());
}

}  // namespace tweens
}  // namespace eng
