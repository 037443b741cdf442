/*
 * Keeps the coin balance and best score in memory and writes each change through to the stored
 * preferences. Awake seeds the keys that are missing, then Start loads both values and pays an
 * award left waiting. Payments and charges meet in one saturating sum, so the balance stops at the
 * limits of int.
 */
#include "game/services/score_manager.h"
#include "game/common/defs.h"

#include <algorithm>
#include <limits>

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"

namespace game {

eng::Slot<ScoreManager> ScoreManager::instace;

void ScoreManager::Awake() {
    instace.FillIfEmpty(this);
    // First-run values only: an existing 0 or negative balance stays.
    if (!eng::Prefs::HasKey(PrefKey::Coins)) eng::Prefs::SetInt(PrefKey::Coins, 300);
    if (!eng::Prefs::HasKey(PrefKey::HighScore)) eng::Prefs::SetInt(PrefKey::HighScore, 0);
    gameObject().world().DontDestroyOnLoad(gameObject());
}

void ScoreManager::Start() {
    // Loaded before the pending award is paid: the payment adds to this field and stores the
    // result, so a score still at 0 would replace the saved balance.
    score = eng::Prefs::GetInt(PrefKey::Coins, 0);
    HighScore = eng::Prefs::GetInt(PrefKey::HighScore, 0);
    // An award won in an earlier run that ended before it was paid.
    if (int paid = PayPendingAward())
        eng::Log::Write("Award from the last run: " + std::to_string(paid) + " coins");
}

namespace {

// Coin sums stop at the limits of the balance's type instead of wrapping.
int SaturatingAdd(int a, long long b) {
    // Widened before adding, so the sum of two ints cannot overflow: 2147483600 + 100 becomes
    // 2147483700 and is then held at 2147483647.
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace

int ScoreManager::StoredCoins() {
    return eng::Prefs::GetInt(PrefKey::Coins, 0);
}

void ScoreManager::AddPendingAward(int coins) {
    eng::Prefs::SetInt(PrefKey::PendingAward,
                       SaturatingAdd(eng::Prefs::GetInt(PrefKey::PendingAward, 0), coins));
}

int ScoreManager::PayPendingAward() {
    if (!eng::Prefs::HasKey(PrefKey::PendingAward)) return 0;
    const int coins = eng::Prefs::GetInt(PrefKey::PendingAward, 0);
    // The batch covers both the new balance and the key's removal; written apart, a stop between
    // them could pay the same award twice.
    eng::Prefs::Batch batch;
    // A live manager must take the coins itself, or its score would go stale and its next change
    // would overwrite the payment.
    if (ScoreManager* s = instace.get())
        s->IncreaseCurrentScore(coins);
    else
        eng::Prefs::SetInt(PrefKey::Coins,
                           SaturatingAdd(eng::Prefs::GetInt(PrefKey::Coins, 0), coins));
    eng::Prefs::DeleteKey(PrefKey::PendingAward);
    return coins;
}

void ScoreManager::IncreaseCurrentScore(int _score) {
    score = SaturatingAdd(score, _score);
    eng::Prefs::SetInt(PrefKey::Coins, score);
    // An amount of 0 or less still goes through the balance but does not count as an addition.
    if (_score > 0) ++added_;
}

void ScoreManager::DecreaseCurrentScore(int _score) {
    // Negated as long long because the lowest int has no positive counterpart in int.
    score = SaturatingAdd(score, -static_cast<long long>(_score));
    eng::Prefs::SetInt(PrefKey::Coins, score);
}

void ScoreManager::SmashCoconut(int count) {
    HighScore = count;
    eng::Prefs::SetInt(PrefKey::HighScore, HighScore);
}

void ScoreManager::WinningScreen() {
    gameObject().world().LoadScene(SceneIndex::Level);
}

void ScoreManager::Reflect(eng::TypeBuilder<ScoreManager>& t) {
    t.Property("score", [](const ScoreManager& s) { return s.score; })
        .Property("HighScore", [](const ScoreManager& s) { return s.HighScore; })
        .Property("coinsAdded", [](const ScoreManager& s) { return s.added_; })
        .Method("IncreaseCurrentScore", &ScoreManager::IncreaseCurrentScore)
        .Method("DecreaseCurrentScore", &ScoreManager::DecreaseCurrentScore)
        .Method("SmashCoconut", &ScoreManager::SmashCoconut)
        .Method("WinningScreen", &ScoreManager::WinningScreen);
}

PLONK_REGISTER(ScoreManager)

}  // namespace game
