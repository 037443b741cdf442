/*
 * Moves its object along x to keep level with a ball, taking height and depth from the position
 * saved at start, until following is switched off or the ball is gone.
 */
#include "game/slingshot/camera_follow.h"

#include <algorithm>

namespace game {

void CameraFollow::Start() {
    StartingPosition = transform().position();
}

void CameraFollow::Update() {
    if (!IsFollowing) return;
    eng::Object* bird = BirdToFollow.get();
    if (!bird) {
        IsFollowing = false;
        return;
    }
    // A ball at x = 17 leaves the camera at 13, and one at -2 leaves it at 0.
    float x = std::clamp(bird->transform().position().x, minCameraX, maxCameraX);
    transform().SetPosition({x, StartingPosition.y, StartingPosition.z});
}

void CameraFollow::Reflect(eng::TypeBuilder<CameraFollow>& t) {
    t.Field("StartingPosition", &CameraFollow::StartingPosition)
        .Field("IsFollowing", &CameraFollow::IsFollowing)
        .Property("BirdToFollow", [](const CameraFollow& c) { return c.BirdToFollow; });
}

PLONK_REGISTER(CameraFollow)

}  // namespace game
