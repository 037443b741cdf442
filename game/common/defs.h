// States shared by the slingshots, the play controllers and the targets, and
// the ball's constants.
#pragma once

#include "engine/core/reflect.h"

namespace game {

enum class SlingshotState { Idle = 0, UserPulling = 1, BirdFlying = 2 };
enum class GameState { Start = 0, BirdMovingToSlingshot = 1, Playing = 2, Won = 3, Lost = 4 };
enum class BirdState { BeforeThrown = 0, Thrown = 1 };

struct Constants {
    static constexpr float BirdColliderRadiusBig = 0.25f;
    static constexpr float BirdColliderRadiusNormal = 0.25f;
};

}  // namespace game

PLONK_ENUM_NAMES(game::SlingshotState, "Idle", "UserPulling", "BirdFlying")
PLONK_ENUM_NAMES(game::GameState, "Start", "BirdMovingToSlingshot", "Playing", "Won", "Lost")
PLONK_ENUM_NAMES(game::BirdState, "BeforeThrown", "Thrown")
