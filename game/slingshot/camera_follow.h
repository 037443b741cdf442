// Slides the main camera sideways with a thrown ball, within 0..13 on x,
// keeping its height and depth. The play controllers switch following on at
// each throw and off when they have brought the camera back.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class CameraFollow : public eng::Component {
    PLONK_COMPONENT(CameraFollow)
  public:
    eng::Vec3 StartingPosition;  // the camera's position when it started
    static constexpr float minCameraX = 0;
    static constexpr float maxCameraX = 13;
    bool IsFollowing = false;
    eng::Handle<eng::Object> BirdToFollow;

    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<CameraFollow>& t);
};

}  // namespace game
