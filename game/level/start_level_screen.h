// The entry-fee pop-up of a campaign level: the level number, a stake of 50,
// 100, 500 or 1000 coins chosen with Previous and Next, and the prize, twice
// the stake. Play checks the coins, takes the stake, stores the level under
// "Level" and loads the level scene. Too few coins open "Insufficient"; past
// the last level a coming-soon pop-up opens.
//
// The play controller pays the prize after the screen is gone (it goes with
// the scene that Play leaves), so the slot keeps a copy of the stakes and the
// choice: StartLevelScreen::Instance.Stake() never reads a dead screen.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class StartLevelScreen;

// The class-wide slot, with what the payout needs to outlive the screen.
// Declared as a plain static; its contents are per thread, like eng::Slot's.
class StakeSlot {
  public:
    // Takes the slot if it is empty or its screen no longer exists.
    bool FillIfEmpty(StartLevelScreen* screen);
    StartLevelScreen* get() const { return state_->screen.get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The screen's choice as it last was; 0 when no screen of this run filled
    // the slot (a level started directly pays nothing).
    int Stake() const;
    void Update(const StartLevelScreen& from);
    void Clear();

  private:
    struct State {
        eng::Handle<StartLevelScreen> screen;
        bool filled = false;
        std::uint64_t world = 0;  // the run the choice belongs to
        std::vector<int> BetValues;
        int CurrentIndex = 0;
    };
    static bool Current(const State& s);

    eng::PerThread<State> state_;
};

class StartLevelScreen : public eng::Component {
    PLONK_COMPONENT(StartLevelScreen)
  public:
    static StakeSlot Instance;

    eng::Handle<eng::Object> WinAmount, BetAmount, Previous, Next, Play, Header;
    int CurrentIndex = 0;
    std::vector<int> BetValues;

    void PreviousFun();
    void NextFun();
    void StartGame();
    void ComingSoon();

    void Awake() override;
    void Start() override;
    static void Reflect(eng::TypeBuilder<StartLevelScreen>& t);

  private:
    void WriteTexts();
    void Insufficient();
    eng::Handle<eng::Object> ComingSoonObject;
};

}  // namespace game
