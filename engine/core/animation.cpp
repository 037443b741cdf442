/*
 * Samples key-framed curves over time and writes the results into the owner's transform. Play
 * picks a clip and resets the clock, Advance moves the clock on, and both go through Apply.
 * Evaluate relies on keys sorted by time, which the constructor and AddKey keep so.
 */
#include "engine/core/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect.h"

namespace eng {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::AddKey(Keyframe k) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const Keyframe& key) { return t < key.time; });
    keys_.insert(it, k);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The early returns leave t strictly between the first and last key, so both hi and hi - 1 are
    // valid.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float v, const Keyframe& key) { return v < key.time; });
    const Keyframe& k1 = *hi;
    const Keyframe& k0 = *(hi - 1);
    float span = k1.time - k0.time;
    if (span <= 0) return k1.value;
    float s = (t - k0.time) / span;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time, so span scales them to s, which runs from 0 to 1. Flat
    // keys (0, 0) and (2, 10) at t = 0.5 give s = 0.25, h01 = 0.15625 and the value 1.5625.
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

float AnimationClip::length() const {
    float l = 0;
    for (auto& [p, c] : curves) l = std::max(l, c.length());
    return l;
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, const std::string& name) {
    for (auto& [n, c] : clips_)
        if (n == name) {
            c = std::move(clip);
            return;
        }
    clips_.emplace_back(name, std::move(clip));
}

bool Animation::Play(const std::string& name) {
    for (auto& [n, c] : clips_)
        if (n == name) {
            // Sharing ownership keeps this clip playing even if AddClip later replaces it under
            // the same name.
            playing_ = c;
            time_ = 0;
            Apply();
            return true;
        }
    return false;
}

void Animation::Stop() {
    playing_.reset();
}

void Animation::Advance(double dt) {
    if (!playing_) return;
    time_ += dt;
    // Sampling before the end check lets a one-shot finish on its last keys, since Evaluate
    // clamps.
    Apply();
    double len = playing_->length();
    if (!playing_->loop && time_ >= len) playing_.reset();
}

void Animation::Apply() {
    double len = playing_->length();
    double t = time_;
    // time_ itself keeps growing: with length 2, time 2.5 samples at 0.5. Length 0 must skip fmod,
    // which would give NaN.
    if (playing_->loop && len > 0) t = std::fmod(time_, len);
    Transform& tr = transform();
    for (auto& [prop, curve] : playing_->curves) {
        float v = curve.Evaluate(static_cast<float>(t));
        // Read afresh for each curve, so X and Y curves combine and axes without a curve keep
        // their values.
        Vec3 p = tr.localPosition();
        Vec3 s = tr.localScale();
        switch (prop) {
            case AnimProperty::LocalPositionX:
                p.x = v;
                tr.SetLocalPosition(p);
                break;
            case AnimProperty::LocalPositionY:
                p.y = v;
                tr.SetLocalPosition(p);
                break;
            case AnimProperty::LocalPositionZ:
                p.z = v;
                tr.SetLocalPosition(p);
                break;
            case AnimProperty::LocalScaleX:
                s.x = v;
                tr.SetLocalScale(s);
                break;
            case AnimProperty::LocalScaleY:
                s.y = v;
                tr.SetLocalScale(s);
                break;
            case AnimProperty::LocalScaleZ:
                s.z = v;
                tr.SetLocalScale(s);
                break;
        }
    }
}

PLONK_REGISTER(Animation)

}  // namespace eng
