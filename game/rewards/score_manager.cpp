/*
 * Keeps the coin balance and the high score in memory and writes each change straight to the
 * preferences. Awake makes sure both keys exist, then Start loads them; the changing methods rely
 * on that load, because they write the whole total from memory over the stored one.
 */
#include "game/rewards/score_manager.h"

#include "engine/core/world.h"
#include "engine/storage/prefs.h"

namespace game {

thread_local eng::Slot<ScoreManager> ScoreManager::instace;

void ScoreManager::Awake() {
    instace.FillIfEmpty(this);
    // First-run values only: an existing 0 or negative balance stays.
    if (!eng::Prefs::HasKey("Vombleton")) eng::Prefs::SetInt("Vombleton", 300);
    if (!eng::Prefs::HasKey("HighScore")) eng::Prefs::SetInt("HighScore", 0);
    // The object outlives scene loads, including the one WinningScreen asks for, so the slot stays
    // filled and the totals stay loaded.
    gameObject().world().DontDestroyOnLoad(gameObject());
}

void ScoreManager::Start() {
    score = eng::Prefs::GetInt("Vombleton", 0);
    HighScore = eng::Prefs::GetInt("HighScore", 0);
}

void ScoreManager::IncreaseCurrentScore(int _score) {
    score += _score;
    eng::Prefs::SetInt("Vombleton", score);
}

// Sets no lower limit, so the caller checks the balance first, as TurnWheelPaid does.
void ScoreManager::DecreaseCurrentScore(int _score) {
    score -= _score;
    eng::Prefs::SetInt("Vombleton", score);
}

// The count replaces the old value; it is not added to it or compared with it.
void ScoreManager::SmashCoconut(int count) {
    HighScore = count;
    eng::Prefs::SetInt("HighScore", HighScore);
}

void ScoreManager::WinningScreen() {
    gameObject().world().LoadScene(1);
}

void ScoreManager::Reflect(eng::TypeBuilder<ScoreManager>& t) {
    t.Property("score", [](const ScoreManager& s) { return s.score; })
        .Property("HighScore", [](const ScoreManager& s) { return s.HighScore; })
        .Method("IncreaseCurrentScore", &ScoreManager::IncreaseCurrentScore)
        .Method("DecreaseCurrentScore", &ScoreManager::DecreaseCurrentScore)
        .Method("SmashCoconut", &ScoreManager::SmashCoconut)
        .Method("WinningScreen", &ScoreManager::WinningScreen);
}

PLONK_REGISTER(ScoreManager)

}  // namespace game
