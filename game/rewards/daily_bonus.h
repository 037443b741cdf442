// The daily bonus: a free spin of the fortune wheel every 24 hours, with a
// countdown to the next one and a paid spin in between. The component sits
// on the main menu's daily-bonus holder (always active), and switches its
// panel (dailyBonusPanel) on and off; the panel is not on the panel stack.
//
// The time of the last free spin is stored in local time under "year",
// "month", "day", "hour", "minit" and "second"; the existence of "year"
// tells whether a free spin was ever taken; the six are written together in
// one write. A stored time later than now (the clock was set back, or the
// player changed time zones) counts as now.
//
// Callers: the menu's daily-bonus button (InitializeDailyBonus), the panel's
// close button (CloseBonusPanel), the fortune wheel (ClaimBonus when a free
// spin starts, CheckIfEligibleForBonus after each award).
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/platform/clock.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace game {

class DailyBonus : public eng::Component {
    PLONK_COMPONENT(DailyBonus)
  public:
    static eng::Slot<DailyBonus> instance;

    eng::Handle<eng::Text> text_timeRemaining;   // the countdown
    eng::Handle<eng::Text> text_Claiming;        // shown while the free spin is due
    eng::Handle<eng::Button> button_bonusClaim;  // the free spin
    eng::Handle<eng::Button> Paid_Button;        // the paid spin
    eng::Handle<eng::Button> close_Button;       // not used by the code
    eng::Handle<eng::Object> dailyBonusPanel;
    int hourRemain = 24;
    int minitRemain = 59;
    bool showTimeCounter = false;
    float deltaTimer = 0;
    int secondRemain = 59;

    void InitializeDailyBonus();
    // The free spin (due more than 24 h after the last) or the countdown.
    void CheckIfEligibleForBonus();
    void EligibleForBonus();
    void SetTimeCounter(int hourLast, int minitLast, int secondLast);
    // A free spin starts: records its time and switches the buttons.
    void ClaimBonus();
    void SetPreviousBonusDate();
    eng::LocalDateTime GetPreviousBonusDate() const;
    void CloseBonusPanel();
    // The same without the click (the back key clicks by itself).
    void HidePanel();
    bool PanelOpen() const;
    // The back key with the panel stack empty: the open panel closes, as
    // its close button closes it (StackManager::CloseLoosePanel).
    void CloseForBackKey(bool& closed);
    // A pulse on an element of the panel, unless it is already tweening.
    void UIRectScaleAnimations(eng::Object* rectToAnimate);

    void Awake() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<DailyBonus>& t);

  private:
    eng::Routine ShowRewardPopUp();
    // The panel's element at a path under dailyBonusPanel (for data).
    void UIRectScaleAnimationsAt(std::string path);
    // Whether the six stored values make a real date and time.
    bool StoredDateReadable() const;
};

}  // namespace game
