/*
 * Moves the disc from its last rest angle to a target picked at the start of the spin, then pays.
 * TurnWheel and TurnWheelPaid both go through StartSpin, which sets the _award they store, so it
 * must run before AddPendingAward. Update eases the angle while _isStarted holds, and at the end
 * goes through GiveAwardByAngle and RewardCoins to the coroutine that pays. _awardDue stays set
 * from the start until that payment, which lets OnDestroy settle a spin cut short.
 */
#include "game/rewards/fortune_wheel_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "game/common/motion.h"
#include "game/rewards/daily_bonus.h"
#include "game/services/ad_manager.h"
#include "game/services/score_manager.h"
#include "game/services/sound_manager.h"

namespace game {

namespace {

constexpr float kFiveTurns = 5 * 360;

SoundManager* Sound() {
    return SoundManager::Instance.get();
}
DailyBonus* Bonus() {
    return DailyBonus::instance.get();
}
ScoreManager* Coins() {
    return ScoreManager::instace.get();
}
void Interstitial() {
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
}

}  // namespace

void FortuneWheelManager::TurnWheel() {
    // A second start would restart the wheel from the last rest angle and
    // pay only once.
    if (_isStarted) return;
    Interstitial();
    if (SoundManager* s = Sound()) s->TurnWheelSound();
    StartSpin();
    {
        // The day's spin and its award, in one write.
        eng::Prefs::Batch batch;
        if (DailyBonus* bonus = Bonus()) bonus->ClaimBonus();
        ScoreManager::AddPendingAward(_award);
    }
    eng::Log::Write("Wheel turns to " + std::to_string(static_cast<int>(_finalAngle)));
}

void FortuneWheelManager::TurnWheelPaid() {
    if (_isStarted) return;
    // Exactly 200 coins is enough. The test stands before the interstitial and the sound, so a
    // refused spin has no effect at all, and DecreaseCurrentScore itself does not check the
    // balance.
    if (ScoreManager::StoredCoins() < kSpinPrice) return;
    Interstitial();
    if (SoundManager* s = Sound()) s->TurnWheelSound();
    StartSpin();
    {
        // The price and the award, in one write.
        eng::Prefs::Batch batch;
        if (ScoreManager* coins = Coins()) coins->DecreaseCurrentScore(kSpinPrice);
        ScoreManager::AddPendingAward(_award);
    }
    if (DailyBonus* bonus = Bonus())
        if (eng::Button* paid = bonus->Paid_Button.get()) paid->interactable = false;
}

void FortuneWheelManager::StartSpin() {
    _currentLerpRotationTime = 0;
    _sectorsAngles = {45, 90, 135, 180, 225, 270, 315, 360};
    // The index has to stay within 0 to 7, the eight entries above.
    float a = _sectorsAngles[static_cast<std::size_t>(eng::Random::Range(0, 8))];
    _isStarted = true;
    // With a = 90 the target is -1890 degrees. fmod keeps the sign and takes off the five turns,
    // leaving -90, which AwardAt maps to 100 coins. With a = 360 the rest angle is 0, which pays
    // 300.
    _finalAngle = -(a + kFiveTurns);
    // Where it will rest decides the award now.
    _award = AwardAt(std::fmod(_finalAngle, 360.f));
    _awardDue = true;
}

void FortuneWheelManager::OnDestroy() {
    // Gone before the award was paid (the scene left, the game quitting).
    if (_awardDue) ScoreManager::PayPendingAward();
}

void FortuneWheelManager::Update() {
    if (!_isStarted) return;
    _currentLerpRotationTime += static_cast<float>(eng::DeltaTime());
    if (_currentLerpRotationTime > kSpinSeconds) {
        _isStarted = false;
        // Holding the time at its maximum makes t exactly 1 below, so the last frame puts the disc
        // on its target instead of past it.
        _currentLerpRotationTime = kSpinSeconds;
        // The next spin must start from the reduced angle. Starting at -1890 with a new target of
        // -1845, the disc would turn just 45 degrees, and backwards; from -90 it turns 1755.
        _startAngle = std::fmod(_finalAngle, 360.f);
        Rumble(0.5f, 0.2f);
        GiveAwardByAngle();
    }
    const float t = _currentLerpRotationTime / kSpinSeconds;
    // The curve 6t^5 - 15t^4 + 10t^3 has zero speed at both ends and gives 0.5 at t = 0.5. The
    // clamp keeps rounding from pushing the disc past its target.
    const float e = std::clamp(t * t * t * (t * (6 * t - 15) + 10), 0.f, 1.f);
    const float angle = _startAngle + (_finalAngle - _startAngle) * e;
    if (eng::Object* circle = Circle.get()) circle->transform().SetRotation(angle);
}

int FortuneWheelManager::AwardAt(float restAngle) {
    // The cast is exact because multiples of 45 are whole numbers in a float. The default takes
    // the remaining rest angles: 0, -135 and -225.
    switch (static_cast<int>(restAngle)) {
        case -45:
        case -315:
            return 50;
        case -90:
        case -180:
        case -270:
            return 100;
        default:
            return 300;
    }
}

// Uses the award fixed by StartSpin, not the disc's drawn angle, so what is announced matches what
// was stored.
void FortuneWheelManager::GiveAwardByAngle() {
    RewardCoins(_award);
}

// The amount is used for the log. Update has already cleared _isStarted, so a press on the buttons
// enabled here is accepted.
void FortuneWheelManager::RewardCoins(int awardCoins) {
    eng::Log::Write("Award: " + std::to_string(awardCoins) + " coins");
    if (DailyBonus* bonus = Bonus()) {
        if (eng::Button* b = bonus->button_bonusClaim.get()) b->interactable = true;
        if (eng::Button* b = bonus->Paid_Button.get()) b->interactable = true;
    }
    StartCoroutine(ScoreIncreasEffect(awardCoins));
}

// The parameter is unnamed because the stored amount is what gets paid. _awardDue is cleared after
// that, so OnDestroy does not ask for a second payment.
eng::Routine FortuneWheelManager::ScoreIncreasEffect(int) {
    co_await eng::EndOfFrame();
    // The award stored when the spin started, with its removal, in one write.
    ScoreManager::PayPendingAward();
    _awardDue = false;
    // Comes after the payment and picks free spin or countdown again from the stored date, which a
    // free spin has just moved.
    if (DailyBonus* bonus = Bonus()) bonus->CheckIfEligibleForBonus();
}

void FortuneWheelManager::Reflect(eng::TypeBuilder<FortuneWheelManager>& t) {
    t.Field("TurnButton", &FortuneWheelManager::TurnButton)
        .Field("Circle", &FortuneWheelManager::Circle)
        .Property("_isStarted", [](const FortuneWheelManager& w) { return w._isStarted; })
        .Property("_sectorsAngles", [](const FortuneWheelManager& w) { return w._sectorsAngles; })
        .Property("_finalAngle", [](const FortuneWheelManager& w) { return w._finalAngle; })
        .Property("_startAngle", [](const FortuneWheelManager& w) { return w._startAngle; })
        .Property("_currentLerpRotationTime",
                  [](const FortuneWheelManager& w) { return w._currentLerpRotationTime; })
        // Where the disc stands now, in degrees.
        .Property("angle",
                  [](const FortuneWheelManager& w) {
                      return w.Circle ? w.Circle->transform().rotation() : 0.f;
                  })
        .Method("TurnWheel", &FortuneWheelManager::TurnWheel)
        .Method("TurnWheelPaid", &FortuneWheelManager::TurnWheelPaid);
}

PLONK_REGISTER(FortuneWheelManager)

}  // namespace game
