// The main menu, scene 0: level mode through the entry-fee screen, score
// mode, a one-time help panel before the first play of each mode, replays
// picked from the level list, settings, more apps, sharing the game, the
// store page, the coin balance, the quit question and the update prompt.
//
// The menu's buttons call the public operations (bound in the scene data);
// the panels it opens are made from templates, named, parented under the
// menu's parent (settings: under the menu itself), and get their buttons
// bound here by child path. The menu's own audio source is the music.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "game/common/motion.h"

namespace game {

class MenuHandler : public eng::Component {
    PLONK_COMPONENT(MenuHandler)
  public:
    static eng::Slot<MenuHandler> Instance;

    // A settings panel whose switches are applied when the menu starts; the
    // panel CreateSettingPanel makes replaces it. Empty: the stored switches
    // are applied through the sound manager.
    eng::Handle<eng::Object> SettingPanel;
    eng::Handle<eng::Object> CoinCount;  // the label showing the balance

    // The quit question (the back key with nothing open calls it).
    void ConfirmationPopUp();
    // A panel opens over the quit question: the question goes, so that no two
    // modal panels are ever open at once (StackManager::CloseQuitQuestion).
    void CloseQuestion();
    void ReportQuestion(bool& open) { open = open || static_cast<bool>(Confirmation); }
    // Closes the top panel whatever its name; with none open asks to quit.
    // Bound to the update prompt's close buttons.
    void BackButtonPress();
    // Shares the game as text (Android only; elsewhere a log line and a click).
    void ShareGame();
    // Opens the store page (Android only).
    void RateUs();
    // Level mode: the help the first time, then the entry-fee screen.
    void StartLevelScreen();
    void CreateSettingPanel();
    // Replays `Level` from the level list, without a stake.
    void Level(int Level);
    void MoreApp();
    // Score mode: the help the first time, then the scene "Score".
    void ScoreCreater();
    // Opens the level list of won levels.
    void ShowLevelList();
    // The workshop scene, where the player makes levels.
    void OpenWorkshop();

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
    void OnDestroy() override;
    static void Reflect(eng::TypeBuilder<MenuHandler>& t);

  private:
    // The coin label: counts up to coins won, shows other changes at once.
    CountUp coinLabel_;
    int coinsAdded_ = -1;  // ScoreManager::coinsAdded() last frame; -1: none yet

    static void ReflectCoinsPanel(eng::TypeBuilder<MenuHandler>& t);
    eng::Routine LoadVideoPopUp();
    void WatchVideoAd();
    eng::Routine ScoreIncreasEffect();
    eng::Routine CloseVideoPanel(std::string Name);
    // The offer's text and button for whether a video is ready now.
    void ShowVideoOffer();

    void HandleRemoteUpdate();
    void ShowUpdateDialogue();
    void YES();
    void NO();
    void ShowHelp(std::string Mode);
    // The music is this object's audio source (SoundManager::Music).
    void SetMusicVolume(float volume);
    eng::Transform* PanelParent();

    float CurrentVersion = 1.0f;
    eng::Handle<eng::Object> Confirmation;
    eng::Handle<eng::Object> StartScreen;
    eng::Handle<eng::Object> Showupdate;
    eng::Handle<eng::Object> PanelCoins;
    std::string shareHeader = "Plonkaroo : Play Plonkaroo the most addictive game of 2020";
    std::string playLink;
    eng::Handle<eng::Object> MoreAppObject;
    eng::Handle<eng::Object> HelpObject;
    eng::Handle<eng::Object> LevelList;
};

}  // namespace game
