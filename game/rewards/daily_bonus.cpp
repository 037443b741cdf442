/*
 * Offers one free spin per 24 hours and, in between, a paid spin with a countdown. The time of the
 * last free spin is kept in six preferences; CheckIfEligibleForBonus compares it with the clock
 * and ends in EligibleForBonus or SetTimeCounter, which switch the panel's buttons and labels.
 * That check runs at Awake and again at each opening, so the stored time decides and not the
 * numbers left in the fields. Update steps the countdown in between, and ClaimBonus stores a new
 * time.
 */
#include "game/rewards/daily_bonus.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"

namespace game {

eng::Slot<DailyBonus> DailyBonus::instance;

namespace {

// The order must match the value lists in SetPreviousBonusDate and GetPreviousBonusDate, which
// pair with it by index. The spellings are the stored keys: changing "year" would make an existing
// player look like one who has never spun.
const char* const kKeys[6] = {"year", "month", "day", "hour", "minit", "second"};

SoundManager* Sound() {
    return SoundManager::Instance.get();
}

// Switches the whole object that carries the component, not just the component; an unassigned
// handle is ignored.
void Show(eng::Component* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}

void Clickable(eng::Button* b, bool clickable) {
    if (b) b->interactable = clickable;
}

}  // namespace

void DailyBonus::Awake() {
    // "year" stands for all six keys, since they are written in one batch. Without it there has
    // been no spin yet, so the first one is free.
    if (eng::Prefs::HasKey("year"))
        CheckIfEligibleForBonus();
    else
        EligibleForBonus();
    instance.FillIfEmpty(this);
    // The panel is not on the panel stack; the back key closes it first.
    StackManager::CloseLoosePanel.FillIfEmpty(this, &DailyBonus::CloseForBackKey);
}

void DailyBonus::Update() {
    if (!showTimeCounter) return;
    if (deltaTimer > 1) {
        if (eng::Text* t = text_timeRemaining.get())
            t->text = std::to_string(hourRemain) + ":" + std::to_string(minitRemain) + ":" +
                      std::to_string(secondRemain);
        // Borrows like a subtraction by hand: 1:0:0 becomes 0:59:59. The label was written before
        // the step, so it shows the value being left. At 0:0:0 there is no hour to borrow from,
        // and the free spin falls due.
        if (secondRemain != 0) {
            --secondRemain;
        } else {
            secondRemain = 59;
            if (minitRemain != 0) {
                --minitRemain;
            } else {
                minitRemain = 59;
                if (hourRemain != 0)
                    --hourRemain;
                else
                    EligibleForBonus();
            }
        }
        deltaTimer = 0;
    }
    deltaTimer += static_cast<float>(eng::DeltaTime());
}

void DailyBonus::InitializeDailyBonus() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    StartCoroutine(ShowRewardPopUp());
}

eng::Routine DailyBonus::ShowRewardPopUp() {
    // The panel opens a frame after the click, not inside the button's own call.
    co_await eng::Wait(0);
    if (SoundManager* s = Sound()) s->PlayPopUpSound();
    if (eng::Object* panel = dailyBonusPanel.get()) panel->SetActive(true);
    // SetTimeCounter does not hide the claim button, so it is hidden here first; otherwise a
    // free-spin button from an earlier showing could stand beside the paid one.
    Show(button_bonusClaim.get(), false);
    Show(text_Claiming.get(), false);
    if (eng::Prefs::HasKey("year"))
        CheckIfEligibleForBonus();
    else
        EligibleForBonus();
}

// A missing part reads as 0, and stored numbers may form no real date, so the parts are put
// through the date parser before anything is computed from them.
bool DailyBonus::StoredDateReadable() const {
    std::string why;
    return eng::ParseDateTime(GetPreviousBonusDate().ToString(), &why).has_value();
}

void DailyBonus::CheckIfEligibleForBonus() {
    if (!StoredDateReadable()) {
        // Nothing sensible to count from: the spin is the player's.
        eng::Log::Warn("BONUS", "the stored time of the last free spin (" +
                                    GetPreviousBonusDate().ToString() +
                                    ") is not a real date; the free spin is due");
        EligibleForBonus();
        return;
    }
    double elapsed =
        eng::Clock::NowSeconds() - static_cast<double>(GetPreviousBonusDate().ToSeconds());
    if (elapsed < 0) {
        // The clock went back past the last spin: count from now instead of
        // showing a countdown longer than a day.
        SetPreviousBonusDate();
        elapsed = 0;
    }
    // Strictly more than 24 hours, with fractions counted: 86400.5 seconds is due at once, while
    // exactly 86400 goes on to the h >= 24 case, where 23 - h would give -1.
    if (elapsed / 3600 > 24) {
        EligibleForBonus();
        return;
    }
    const auto whole = static_cast<long long>(std::floor(elapsed));
    const long long h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    if (h >= 24) {
        // Exactly 24 h: nothing left to count, due at the next step.
        SetTimeCounter(0, 0, 0);
        return;
    }
    // Example: 3725 seconds since the spin is 1 h 2 min 5 s, which gives 22:57:54. That is 82674
    // seconds, one fewer than the 82675 left; the extra step Update takes at 0:0:0 makes up the
    // difference.
    SetTimeCounter(static_cast<int>(23 - h), static_cast<int>(59 - m), static_cast<int>(59 - s));
}

// Changes only what is shown and stores nothing, so a free spin that is not claimed is still due
// at the next check.
void DailyBonus::EligibleForBonus() {
    eng::Log::Write("Welcome back, here's a prize for you!");
    Show(text_Claiming.get(), true);
    Show(Paid_Button.get(), false);
    Show(button_bonusClaim.get(), true);
    Show(text_timeRemaining.get(), false);
}

void DailyBonus::SetTimeCounter(int hourLast, int minitLast, int secondLast) {
    hourRemain = hourLast;
    minitRemain = minitLast;
    secondRemain = secondLast;
    showTimeCounter = true;
    // The label would show an old count until the first step.
    if (eng::Text* t = text_timeRemaining.get())
        t->text = std::to_string(hourLast) + ":" + std::to_string(minitLast) + ":" +
                  std::to_string(secondLast);
    Show(text_Claiming.get(), false);
    Show(text_timeRemaining.get(), true);
    // While the count runs the paid spin is the one on offer, also when the
    // panel last showed the free one (the clock was changed since).
    Show(Paid_Button.get(), true);
}

// Stores the time first, so closing the game during the spin does not give the free spin back.
// Both buttons are disabled, and the paid one takes the free one's place. No coins are added here,
// and the countdown appears only when the next check reads the new time.
void DailyBonus::ClaimBonus() {
    SetPreviousBonusDate();
    Clickable(button_bonusClaim.get(), false);
    Clickable(Paid_Button.get(), false);
    Show(Paid_Button.get(), true);
    Show(button_bonusClaim.get(), false);
    // Taken: no longer "ready" while the wheel turns.
    Show(text_Claiming.get(), false);
    eng::Log::Write("Congats you got 100 coins");
}

void DailyBonus::SetPreviousBonusDate() {
    const eng::LocalDateTime now = eng::Clock::Now();
    const int values[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    // One write for the six: a crash between them would leave a torn date,
    // perhaps in the future, which would hold back the next day's spin.
    eng::Prefs::Batch batch;
    // The batch object has to stay alive until the loop is done, as its scope is what joins the
    // six writes.
    for (int i = 0; i < 6; ++i) eng::Prefs::SetInt(kKeys[i], values[i]);
}

eng::LocalDateTime DailyBonus::GetPreviousBonusDate() const {
    eng::LocalDateTime t;
    int* parts[6] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
    for (int i = 0; i < 6; ++i) *parts[i] = eng::Prefs::GetInt(kKeys[i], 0);
    return t;
}

void DailyBonus::CloseBonusPanel() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    HidePanel();
}

// Stopping the count is harmless to the waiting time: the next opening works it out afresh from
// the stored date.
void DailyBonus::HidePanel() {
    showTimeCounter = false;
    if (eng::Object* panel = dailyBonusPanel.get()) panel->SetActive(false);
}

// The flag is shared with whoever else answers the back key: if something has already closed, this
// panel stays, so one press closes one thing. HidePanel is used because CloseBonusPanel would add
// a button click.
void DailyBonus::CloseForBackKey(bool& closed) {
    if (closed || !PanelOpen()) return;
    HidePanel();
    closed = true;
}

bool DailyBonus::PanelOpen() const {
    eng::Object* panel = dailyBonusPanel.get();
    return panel && panel->activeInHierarchy();
}

// The target is taken from the current scale, so an object already moving is left alone. Otherwise
// a second call at 1.1, on the way from 1 to 1.2, would aim for 1.3 and the object would keep
// growing.
void DailyBonus::UIRectScaleAnimations(eng::Object* rectToAnimate) {
    if (!rectToAnimate || gameObject().world().IsTweening(rectToAnimate->id())) return;
    eng::Vec3 s = rectToAnimate->transform().localScale();
    eng::tweens::Scale(*rectToAnimate, {s.x + 0.2f, s.y + 0.2f, s.z + 0.2f}, 0.3)
        .SetEase(eng::Ease::InOutBack)
        .SetLoops(-1);
}

// A missing panel or an unknown path ends as a null object, which UIRectScaleAnimations ignores.
void DailyBonus::UIRectScaleAnimationsAt(std::string path) {
    eng::Object* panel = dailyBonusPanel.get();
    UIRectScaleAnimations(panel ? panel->Find(path) : nullptr);
}

// The name "UIRectScaleAnimations" leads to the version that takes a path, so callers by name pass
// a child path under the panel and not an object.
void DailyBonus::Reflect(eng::TypeBuilder<DailyBonus>& t) {
    t.Field("text_timeRemaining", &DailyBonus::text_timeRemaining)
        .Field("text_Claiming", &DailyBonus::text_Claiming)
        .Field("button_bonusClaim", &DailyBonus::button_bonusClaim)
        .Field("Paid_Button", &DailyBonus::Paid_Button)
        .Field("close_Button", &DailyBonus::close_Button)
        .Field("dailyBonusPanel", &DailyBonus::dailyBonusPanel)
        .Field("hourRemain", &DailyBonus::hourRemain)
        .Field("minitRemain", &DailyBonus::minitRemain)
        .Field("showTimeCounter", &DailyBonus::showTimeCounter)
        .Field("deltaTimer", &DailyBonus::deltaTimer)
        .Field("secondRemain", &DailyBonus::secondRemain)
        .Method("InitializeDailyBonus", &DailyBonus::InitializeDailyBonus)
        .Method("CheckIfEligibleForBonus", &DailyBonus::CheckIfEligibleForBonus)
        .Method("CloseBonusPanel", &DailyBonus::CloseBonusPanel)
        .Method("ClaimBonus", &DailyBonus::ClaimBonus)
        .Method("UIRectScaleAnimations", &DailyBonus::UIRectScaleAnimationsAt);
}

PLONK_REGISTER(DailyBonus)

}  // namespace game
