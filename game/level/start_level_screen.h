// The entry-fee pop-up of a campaign level: the level number, a stake of 50,
// 100, 500 or 1000 coins chosen with Previous and Next, and the prize, twice
// the stake. Play checks the coins, takes the stake, stores the level under
// "Level" and loads the level scene. Too few coins open "Insufficient"; past
// the last level a coming-soon pop-up opens.
//
// The play controller pays the prize after the screen is gone (it goes with
// the scene that Play leaves), so the slot, the session's (session.h), keeps
// a copy of the stakes and the choice: StartLevelScreen::Instance.Stake()
// never reads a dead screen.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/services/session.h"

namespace game {

class StartLevelScreen : public eng::Component {
    PLONK_COMPONENT(StartLevelScreen)
  public:
    static StakeSlot& Instance;  // Session::EntryFee

    eng::Handle<eng::Object> WinAmount, BetAmount, Previous, Next, Play, Header;
    int CurrentIndex = 0;
    std::vector<int> BetValues;

    void PreviousFun();
    void ShowArrows();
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
