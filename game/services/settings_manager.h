// The settings pop-up: sound and music switches (stored under "Sound" and
// "Music", 1 = on), the privacy-policy and social pages, and the reduced
// motion switch (motionButton, a pill whose label says the state; stored
// under "ReduceMotion"), the language (languageButton, whose label names
// the language in use; each press moves on to the next one of the list and
// stores it under "Language", which the game speaks at once), the
// time-to-spare switch (timeButton, "TimeToSpare") and the tap-to-pull switch
// (tapButton, "TapToPull"). Opening fans the
// four buttons out from a common point while they turn upright; closing
// folds them back upside down and then removes the panel.
//
// The openers (menu, level and score scenes) make the panel, push it on the
// panel stack and call SettingButtonOpenAnim; its close button is bound to
// SettingButtonCloseAnim in its template.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class SettingManager : public eng::Component {
    PLONK_COMPONENT(SettingManager)
  public:
    static eng::Slot<SettingManager> instance;

    eng::Sprite SoundOn, SoundOff, MusicOff, MusicOn;
    eng::Handle<eng::Object> musicButton, soundButton, PrivacyButton, FBButton;
    eng::Handle<eng::Object> musicStopRect, soundStopRect, PrivacyStopRect, FBStopRect;
    eng::Handle<eng::Object> baseRectPosition;
    eng::Handle<eng::Object> motionButton;  // its child "Text" is the label
    eng::Sprite MotionOn, MotionOff;
    eng::Handle<eng::Object> languageButton;  // its child "Text" is the label
    eng::Handle<eng::Object> timeButton;      // the TimeToSpare switch, shown as motionButton
    eng::Handle<eng::Object> tapButton;       // the TapToPull switch, the same way

    void SettingButtonOpenAnim();
    void SettingButtonCloseAnim();
    void SoundOnOff();
    void MusicOnOff();
    void ReduceMotionOnOff();
    void NextLanguage();
    void TimeToSpareOnOff();
    void TapToPullOnOff();
    void PrivacyPolicy();
    void FBPage();
    void SetImagesProper();

    void Awake() override;
    void Start() override;
    static void Reflect(eng::TypeBuilder<SettingManager>& t);

  private:
    eng::Routine ButtonOpenAnim();
    eng::Routine ButtonCloseAnim();
    void DestroyPanel();
    void ShowMotion();
    void ShowLanguage();
    void ShowTimeToSpare();
    // A pill switch: its sprite and its label's words for the state.
    void ShowSwitch(eng::Object* button, bool on, const std::string& onText,
                    const std::string& offText);
    void MoveButton(eng::Object* button, eng::Object* marker, float angle);

    std::string PrivacyLink;
    std::string FBLink;
};

}  // namespace game
