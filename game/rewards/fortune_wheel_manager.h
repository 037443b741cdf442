// The fortune wheel of the daily-bonus panel: eight sectors; a spin turns it
// five full turns plus a random sector, slowing down smoothly over 6.5 s,
// and pays the sector it stops on (50, 100 or 300 coins). The free spin
// (TurnWheel, on the panel's free-spin button) comes every 24 h; the paid
// spin (TurnWheelPaid, on Paid_Button) costs 200 coins. Both show an
// interstitial first. A spin asked for while one is running is ignored.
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
    static void Reflect(eng::TypeBuilder<FortuneWheelManager>& t);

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
};

}  // namespace game
