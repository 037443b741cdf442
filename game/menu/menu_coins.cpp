// The main menu's coins-for-video panel: watch a rewarded video, earn 100
// coins. The panel ("Daily Bonus/PanelCoins") is built one frame after the
// button press; after the video it closes itself, 1.5 s after a reward and
// 0.6 s after an early close, if it is still the panel on top.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/common/ui_util.h"
#include "game/menu/menu_handler.h"
#include "game/services/ad_manager.h"
#include "game/services/score_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"

namespace game {

using eng::Object;

namespace {

constexpr int kVideoReward = 100;
constexpr double kCloseAfterReward = 1.5, kCloseAfterSkip = 0.6;

SoundManager* Sound() {
    return SoundManager::Instance.get();
}
AdManager* Ads() {
    return AdManager::instance.get();
}
StackManager* Stack() {
    return StackManager::Instance.get();
}
ScoreManager* Coins() {
    return ScoreManager::instace.get();
}

}  // namespace

void MenuHandler::TapOnVideoBtn() {
    if (PanelCoins) return;
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    StartCoroutine(LoadVideoPopUp());
}

eng::Routine MenuHandler::LoadVideoPopUp() {
    co_await eng::Wait(0);
    if (PanelCoins) co_return;
    if (SoundManager* s = Sound()) s->PlayPopUpSound();
    Object* panel = Spawn("Daily Bonus/PanelCoins");
    if (!panel) co_return;
    panel->SetName("PanelCoins");
    PanelCoins = panel;
    panel->transform().SetParent(transform().parent(), false);
    if (StackManager* stack = Stack()) stack->Push(panel);
    if (Object* offer = panel->Find("Content/Image/PanelLoadAd")) offer->SetActive(true);
    BindButton(panel, "Content/Image/CloseBtn", Call(this, &MenuHandler::BackButtonPress));
    BindButton(panel, "Content/Image/PanelLoadAd/ButtonAds",
               Call(this, &MenuHandler::WatchVideoAd));
    ShowVideoOffer();
}

void MenuHandler::ShowVideoOffer() {
    Object* panel = PanelCoins.get();
    if (!panel) return;
    AdManager* ads = Ads();
    bool ready = ads && ads->IsRewardVideoAdLoaded();
    if (ready) eng::Log::Write("RewardLoaded");
    SetText(panel->Find("Content/Image/PanelLoadAd/TextAds"),
            ready ? eng::Tx("Watch video and earn 100 coins")
                  : eng::Tx("There is no video loaded at this time"));
    if (Object* button = panel->Find("Content/Image/PanelLoadAd/ButtonAds"))
        if (auto* b = button->GetComponent<eng::Button>()) b->interactable = ready;
}

void MenuHandler::WatchVideoAd() {
    if (AdManager* ads = Ads()) ads->ShowRewardVideo();
}

void MenuHandler::RewardPlonkarooUser() {
    if (Object* panel = PanelCoins.get()) {
        if (Object* offer = panel->Find("Content/Image/PanelLoadAd")) offer->SetActive(false);
        if (Object* done = panel->Find("Content/Image/PanelRewarded")) done->SetActive(true);
    }
    if (SoundManager* s = Sound()) s->PlayPopUpSound();
    StartCoroutine(ScoreIncreasEffect());
    StartCoroutine(CloseVideoPanel("Default"));
}

eng::Routine MenuHandler::ScoreIncreasEffect() {
    if (ScoreManager* coins = Coins()) coins->IncreaseCurrentScore(kVideoReward);
    co_await eng::EndOfFrame();
    isVideoOngoing = false;
}

void MenuHandler::VideoSkipped() {
    isVideoOngoing = false;
    // The ad that closed may have been replaced by a fresh one already.
    ShowVideoOffer();
    StartCoroutine(CloseVideoPanel(""));
}

eng::Routine MenuHandler::CloseVideoPanel(std::string Name) {
    // The panel this close is for: if the player has closed it (or anything
    // else is on top by now), the close has nothing left to do.
    eng::Handle<Object> panel = PanelCoins;
    co_await eng::Wait(Name == "Default" ? kCloseAfterReward : kCloseAfterSkip);
    StackManager* stack = Stack();
    if (!stack || !panel || stack->Count() == 0 || !(stack->stack.back() == panel)) co_return;
    stack->BackBtnPress();
}

void MenuHandler::ReflectCoinsPanel(eng::TypeBuilder<MenuHandler>& t) {
    t.Field("isVideoOngoing", &MenuHandler::isVideoOngoing)
        .Property("PanelCoins", [](const MenuHandler& m) { return m.PanelCoins; })
        .Method("TapOnVideoBtn", &MenuHandler::TapOnVideoBtn)
        .Method("RewardPlonkarooUser", &MenuHandler::RewardPlonkarooUser)
        .Method("VideoSkipped", &MenuHandler::VideoSkipped);
}

}  // namespace game
