// The coin balance ("Vombleton", 300 at the first run) and score mode's best
// score ("HighScore"). Persistent; every change is stored at once. Callers
// test the balance before they take coins.
//
// A pending award ("PendingAward") is coins already won but not yet shown
// paid: the fortune wheel decides its award when a spin starts and stores it
// in the same write that takes the spin's price or records the free spin.
// It is paid, in one write with its removal, when the wheel stops, or, when
// the wheel went before it stopped (the scene left, the game quit or
// killed), when the wheel goes or at the next start of this manager.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/defs.h"

namespace game {

class ScoreManager : public eng::Component {
    PLONK_COMPONENT(ScoreManager)
  public:
    static eng::Slot<ScoreManager> instace;

    // The balance as stored, with or without a ScoreManager in the scene
    // (what the screens test before they take coins).
    static int StoredCoins();
    int GetCurrentScore() const { return score; }
    int GetCurrentHighScore() const { return HighScore; }
    void IncreaseCurrentScore(int _score);
    // How many times coins were added through this manager (wins, rewards,
    // paid awards): the coin label counts up after each.
    int coinsAdded() const { return added_; }
    void DecreaseCurrentScore(int _score);
    // Stores `count` as the best score; the caller has compared.
    void SmashCoconut(int count);
    // Adds to the pending award; made in the caller's Prefs::Batch.
    static void AddPendingAward(int coins);
    // Pays the pending award, if any, in one write; returns the coins paid.
    static int PayPendingAward();

    // Loads the level scene (for a button bound in data).
    void WinningScreen();

    void Awake() override;
    void Start() override;
    static void Reflect(eng::TypeBuilder<ScoreManager>& t);

  private:
    int score = 0;
    int HighScore = 0;
    int added_ = 0;
};

}  // namespace game
