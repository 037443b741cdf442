// The main menu. So far it offers what level mode needs from it: Play opens
// the entry-fee screen, settings, the coin balance, and the quit question;
// the one-time help, sharing, score mode, the level-select list, more apps
// and the update prompt come with the rest of the menu.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

namespace game {

class MenuHandler : public eng::Component {
    PLONK_COMPONENT(MenuHandler)
  public:
    static eng::Slot<MenuHandler> Instance;

    eng::Handle<eng::Object> CoinCount;  // label showing the balance

    // The app's quit question.
    void ConfirmationPopUp();
    void YES();
    void NO();
    // Closes the top panel whatever its name; with none open asks to quit.
    void BackButtonPress();
    // Opens the entry-fee screen of the campaign level.
    void StartLevelScreen();
    void CreateSettingPanel();

    // The coins-for-video panel (menu_coins.cpp). TapOnVideoBtn is for the
    // menu's coins button; the advertising facade calls RewardPlonkarooUser
    // or VideoSkipped, from its per-frame dispatch, after a video for which
    // no other screen asked.
    bool isVideoOngoing = false;  // cleared by the video's outcome; nothing reads it
    void TapOnVideoBtn();
    void RewardPlonkarooUser();
    void VideoSkipped();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<MenuHandler>& t);

  private:
    static void ReflectCoinsPanel(eng::TypeBuilder<MenuHandler>& t);
    eng::Routine LoadVideoPopUp();
    void WatchVideoAd();
    eng::Routine ScoreIncreasEffect();
    eng::Routine CloseVideoPanel(std::string Name);
    // The offer's text and button for whether a video is ready now.
    void ShowVideoOffer();
    eng::Handle<eng::Object> PanelCoins;

    eng::Handle<eng::Object> Confirmation;
    eng::Handle<eng::Object> StartScreen;
    eng::Handle<eng::Object> SettingPanel;
};

}  // namespace game
