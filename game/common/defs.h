// States shared by the slingshots, the play controllers and the targets, and
// the ball's constants.
#pragma once

#include "engine/core/reflect.h"

namespace game {

enum class SlingshotState { Idle = 0, UserPulling = 1, BirdFlying = 2 };
enum class GameState { Start = 0, BirdMovingToSlingshot = 1, Playing = 2, Won = 3, Lost = 4 };
enum class BirdState { BeforeThrown = 0, Thrown = 1 };

// The scenes by build index (assets/scenes/scenes.json).
struct SceneIndex {
    static constexpr int Menu = 0;
    static constexpr int Level = 1;
    static constexpr int Score = 2;  // loaded by its name, "Score"
};

// The keys of the preference store (prefs.json), each spelled once here. The
// switches and the coins have one reader and writer each (SoundManager,
// ScoreManager).
struct PrefKey {
    static constexpr const char* Sound = "Sound";  // 1: effects on
    static constexpr const char* Music = "Music";  // 1: music on
    static constexpr const char* Coins = "Vombleton";
    static constexpr const char* HighScore = "HighScore";
    static constexpr const char* CurrentLevel = "CurrentLevel";  // the campaign's next level
    static constexpr const char* Level = "Level";                // what the level scene plays
    static constexpr const char* LevelHint = "LevelHint";        // level mode's help was seen
    static constexpr const char* ScoreHint = "ScoreHint";        // score mode's help was seen
    // Coins of a spin decided but not yet paid (game/services/score_manager.h).
    static constexpr const char* PendingAward = "PendingAward";
    // 1: no shake, no moving numbers (game/common/motion.h); off when absent.
    static constexpr const char* ReduceMotion = "ReduceMotion";
};

struct Constants {
    static constexpr float BirdColliderRadiusBig = 0.25f;
    static constexpr float BirdColliderRadiusNormal = 0.25f;
};

}  // namespace game

PLONK_ENUM_NAMES(game::SlingshotState, "Idle", "UserPulling", "BirdFlying")
PLONK_ENUM_NAMES(game::GameState, "Start", "BirdMovingToSlingshot", "Playing", "Won", "Lost")
PLONK_ENUM_NAMES(game::BirdState, "BeforeThrown", "Thrown")
