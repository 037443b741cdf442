/*
 * Gates the game's added motion on one stored preference, read when a rumble, a count or a shake
 * is asked for. A counter keeps the number on show between calls to Step. A shake is started
 * through the static slot, then runs down in Update, which passes its offset to the camera on the
 * same object.
 */
#include "game/common/motion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/input/controls.h"
#include "engine/render/camera.h"
#include "engine/storage/prefs.h"
#include "game/common/defs.h"

namespace game {

eng::Slot<ScreenShake> ScreenShake::Instance;

bool ReduceMotion() {
    return eng::Prefs::GetInt(PrefKey::ReduceMotion, 0) == 1;
}

void Rumble(float strength, float seconds) {
    if (!ReduceMotion()) eng::Controls::Rumble(strength, seconds);
}

void StoreReduceMotion(bool on) {
    eng::Prefs::SetInt(PrefKey::ReduceMotion, on ? 1 : 0);
}

int CountUp::Step(int target, bool counted, float dt) {
    // The first call shows the target at once, so an opening balance is not counted up from zero.
    if (!started_) {
        started_ = true;
        shown_ = target;
        return shown_;
    }
    // Pass counted only on the frame of the gain: each true restarts the clock from the number now
    // on show.
    if (counted && target > shown_ && !ReduceMotion()) {
        from_ = shown_;
        age_ = 0;
        counting_ = true;
    }
    if (counting_ && target >= from_) {
        age_ += dt;
        const float k = std::min(1.0f, age_ / duration);
        const float eased = 1 - (1 - k) * (1 - k);  // quick at first, settling on the sum
        // From 100 to 200, halfway through the duration k is 0.5, eased is 0.75 and 175 is shown.
        shown_ = from_ + static_cast<int>(std::lround(static_cast<double>(target - from_) * eased));
        if (k >= 1) counting_ = false;
    } else {
        counting_ = false;
        shown_ = target;
    }
    return shown_;
}

void ScreenShake::Awake() {
    Instance.FillIfEmpty(this);
}

void ScreenShake::Kick() {
    ScreenShake* s = Instance.get();
    if (!s || ReduceMotion()) return;
    s->left_ = s->duration;
}

void ScreenShake::Update() {
    if (left_ <= 0) return;
    left_ = std::max(0.0f, left_ - static_cast<float>(eng::DeltaTime()));
    if (left_ <= 0) {
        // The next frame returns early, so this is where the offset goes back to zero.
        Apply({0, 0});
        return;
    }
    // Two sines out of step, dying away linearly: a jolt that settles.
    float age = duration - left_;
    // Halfway through, an amplitude of 0.12 has shrunk to 0.06.
    float k = amplitude * left_ / duration;
    Apply({k * std::sin(age * 97.0f), k * std::cos(age * 71.0f)});
}

void ScreenShake::OnDestroy() {
    Apply({0, 0});
}

void ScreenShake::Apply(eng::Vec2 offset) {
    offset_ = offset;
    if (auto* cam = GetComponent<eng::Camera>()) cam->drawOffset = offset;
}

void ScreenShake::Reflect(eng::TypeBuilder<ScreenShake>& t) {
    t.Field("amplitude", &ScreenShake::amplitude)
        .Field("duration", &ScreenShake::duration)
        .Property("offset", [](const ScreenShake& s) { return s.offset(); })
        .Property("timeLeft", [](const ScreenShake& s) { return s.timeLeft(); });
}

PLONK_REGISTER(ScreenShake)

}  // namespace game
