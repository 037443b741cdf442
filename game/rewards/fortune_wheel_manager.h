// The fortune wheel of the daily-bonus panel: eight sectors; a spin turns it
// five full turns plus a random sector, slowing down smoothly over 6.5 s,
// and pays the sector it stops on (50, 100 or 300 coins). The free spin
// (TurnWheel, on the panel's free-spin button) comes every 24 h; the paid
// spin (TurnWheelPaid, on Paid_Button) costs 200 coins. Both show an
// interstitial first. A spin asked for while one is running is ignored.
//
// The award is decided when the spin starts and stored as pending in the
// same write that takes the price or records the free spin; the wheel pays
// it when it stops, or when it goes before that (ScoreManager's pending
// award: a killed run's is paid at the next start). One award per spin.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

namespace eng {
class Button;
}

namespace game {

class FortuneWheelManager : public eng::Component {
    PLONK_COMPONENT(FortuneWheelManager)
  public:
    eng::Handle<eng::Button> TurnButton;  // not used by the code
    eng::Handle<eng::Object> Circle;      // the disc that turns

    void TurnWheel();
    void TurnWheelPaid();

    void Update() override;
    void OnDestroy() override;
    static void Reflect(eng::TypeBuilder<FortuneWheelManager>& t);

    // The coins of a rest angle (degrees, 0 to -315 in steps of 45).
    static int AwardAt(float restAngle);

    static constexpr float kSpinSeconds = 6.5f;
    static constexpr int kSpinPrice = 200;

  private:
    void StartSpin();
    void GiveAwardByAngle();
    void RewardCoins(int awardCoins);
    eng::Routine ScoreIncreasEffect(int amount);

    bool _isStarted = false;
    std::vector<float> _sectorsAngles;
    float _finalAngle = 0;  // degrees; negative turns clockwise
    float _startAngle = 0;  // where a spin starts; after one, the rest angle
    float _currentLerpRotationTime = 0;
    int _award = 0;          // of the spin running or last run
    bool _awardDue = false;  // stored as pending and not yet paid
};

}  // namespace game
