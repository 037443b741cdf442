// Key-frame animation: looping clips of curves on local scale and local
// position, played by an Animation component. Keys interpolate as a cubic
// Hermite; flat keys (zero tangents) ease in and out of every key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace eng {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    void AddKey(float time, float value) { AddKey(Keyframe{time, value, 0, 0}); }
    void AddKey(Keyframe k);
    float Evaluate(float t) const;  // clamps outside the keys
    float length() const { return keys_.empty() ? 0 : keys_.back().time; }
    const std::vector<Keyframe>& keys() const { return keys_; }

  private:
    std::vector<Keyframe> keys_;
};

enum class AnimProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ
};

struct AnimationClip {
    std::string name;
    bool loop = true;
    std::vector<std::pair<AnimProperty, AnimationCurve>> curves;
    void SetCurve(AnimProperty p, AnimationCurve c) { curves.emplace_back(p, std::move(c)); }
    float length() const;
};

// Plays one clip at a time on its own object.
class Animation : public Component {
    PLONK_COMPONENT(Animation)
  public:
    void AddClip(std::shared_ptr<const AnimationClip> clip, const std::string& name);
    // Starts the named clip from time 0 and applies its first sample at once.
    bool Play(const std::string& name);
    void Stop();
    bool isPlaying() const { return playing_ != nullptr; }
    double time() const { return time_; }

    // Called by the world's animation phase.
    void Advance(double dt);

  private:
    void Apply();
    std::vector<std::pair<std::string, std::shared_ptr<const AnimationClip>>> clips_;
    std::shared_ptr<const AnimationClip> playing_;
    double time_ = 0;
};

}  // namespace eng
