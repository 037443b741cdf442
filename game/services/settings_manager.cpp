/*
 * Runs the settings panel: its buttons flip stored switches, change the language, open two web
 * pages, and fan out or fold away. The switches' state lives in the stores, not in this class, so
 * each handler writes the store and then updates the button to match. Start shows the stored state
 * on all the buttons at once. The open and close animations are coroutines that start one button
 * after another, and closing ends by taking the panel off the stack and destroying it.
 */
#include "game/services/settings_manager.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/storage/prefs.h"
#include "game/common/assist.h"
#include "game/common/motion.h"
#include "game/common/ui_util.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"

namespace game {

using eng::Object;

eng::Slot<SettingManager> SettingManager::instance;

namespace {
constexpr double kMove = 0.3;     // each button's move and turn
constexpr double kStagger = 0.1;  // between two buttons' starts
// May be null when no SoundManager exists. Callers check for that, and the switches are still
// stored and drawn without one.
SoundManager* Sound() {
    return SoundManager::Instance.get();
}
}  // namespace

void SettingManager::Awake() {
    instance.FillIfEmpty(this);
    PrivacyLink = eng::Settings::privacyUrl();
    FBLink = eng::Settings::facebookUrl();
}

void SettingManager::Start() {
    SetImagesProper();
}

// Brings pictures and the running SoundManager into line with the stored switches. It is also
// bound by name in Reflect, so it must stay harmless to repeat. An "on" answer is written back to
// the store, while an "off" answer leaves the store alone.
void SettingManager::SetImagesProper() {
    if (SoundManager::IsSoundOn()) {
        SoundManager::StoreSound(true);
        SetSprite(soundButton.get(), SoundOn);
        if (SoundManager* s = Sound()) s->SoundOn();
    } else {
        SetSprite(soundButton.get(), SoundOff);
        if (SoundManager* s = Sound()) s->SoundOff();
    }
    if (SoundManager::IsMusicOn()) {
        SoundManager::StoreMusic(true);
        SetSprite(musicButton.get(), MusicOn);
        if (SoundManager* s = Sound()) s->MusicOn();
    } else {
        SetSprite(musicButton.get(), MusicOff);
        if (SoundManager* s = Sound()) s->MusicOff();
    }
    ShowMotion();
    ShowLanguage();
    ShowTimeToSpare();
}

void SettingManager::ShowLanguage() {
    if (Object* button = languageButton.get())
        SetText(
            button->Find("Text"),
            eng::Message("Language: {language}").Arg("language", eng::Language::Current().name));
}

// Steps to the next entry and wraps round. With three languages, index 0 goes to 1; index 2 fails
// the test 3 < 3 and goes to the first. A code that is not found leaves the index at 3, which
// fails as well. The list must have at least one entry.
void SettingManager::NextLanguage() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    const auto& all = eng::Language::All();
    const std::string& now = eng::Language::Code();
    std::size_t at = 0;
    while (at < all.size() && all[at].code != now) ++at;
    // From the pseudo-language (not in the list) back to the first.
    eng::Language::Set(at + 1 < all.size() ? all[at + 1].code : all.front().code);
    ShowLanguage();
}

void SettingManager::ShowMotion() {
    Object* button = motionButton.get();
    if (!button) return;
    // "On" means that motion is reduced, so the MotionOn sprite stands for less movement, not
    // more.
    const bool on = ReduceMotion();
    SetSprite(button, on ? MotionOn : MotionOff);
    SetText(button->Find("Text"),
            on ? eng::Tx("Reduced motion: on") : eng::Tx("Reduced motion: off"));
}

// Borrows the reduced-motion switch's two sprites, so changing those restyles the time and tap
// pills too. A panel without the button is simply skipped.
void SettingManager::ShowSwitch(Object* button, bool on, const std::string& onText,
                                const std::string& offText) {
    if (!button) return;
    SetSprite(button, on ? MotionOn : MotionOff);
    SetText(button->Find("Text"), on ? onText : offText);
}

// Draws both the time-to-spare and the tap-to-pull pills, which is why either toggle ends here.
void SettingManager::ShowTimeToSpare() {
    ShowSwitch(timeButton.get(), TimeToSpare(), eng::Tx("Time to spare: on"),
               eng::Tx("Time to spare: off"));
    ShowSwitch(tapButton.get(), TapToPull(), eng::Tx("Tap to pull: on"),
               eng::Tx("Tap to pull: off"));
}

void SettingManager::TapToPullOnOff() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    // Stores the opposite of the current value, then redraws from the store rather than from a
    // local copy, so the pill cannot disagree with what was saved.
    StoreTapToPull(!TapToPull());
    ShowTimeToSpare();
}

void SettingManager::TimeToSpareOnOff() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    StoreTimeToSpare(!TimeToSpare());
    ShowTimeToSpare();
}

void SettingManager::ReduceMotionOnOff() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    StoreReduceMotion(!ReduceMotion());
    ShowMotion();
}

// The click is requested before the switch changes, so turning sound off does not come ahead of
// its own click. After that the order is store, picture, running SoundManager.
void SettingManager::SoundOnOff() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    if (SoundManager::IsSoundOn(false)) {
        SoundManager::StoreSound(false);
        SetSprite(soundButton.get(), SoundOff);
        if (SoundManager* s = Sound()) s->SoundOff();
    } else {
        SoundManager::StoreSound(true);
        SetSprite(soundButton.get(), SoundOn);
        if (SoundManager* s = Sound()) s->SoundOn();
    }
}

// Follows the same steps as SoundOnOff for the music switch; the two settings are stored and
// applied independently.
void SettingManager::MusicOnOff() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    if (SoundManager::IsMusicOn(false)) {
        SoundManager::StoreMusic(false);
        SetSprite(musicButton.get(), MusicOff);
        if (SoundManager* s = Sound()) s->MusicOff();
    } else {
        SoundManager::StoreMusic(true);
        SetSprite(musicButton.get(), MusicOn);
        if (SoundManager* s = Sound()) s->MusicOn();
    }
}

// The address was read from the settings in Awake, so a later change there does not reach a panel
// that is already open.
void SettingManager::PrivacyPolicy() {
    eng::Platform::OpenURL(PrivacyLink);
}
void SettingManager::FBPage() {
    eng::Platform::OpenURL(FBLink);
}

void SettingManager::SettingButtonOpenAnim() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    StartCoroutine(ButtonOpenAnim());
}

void SettingManager::SettingButtonCloseAnim() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    StartCoroutine(ButtonCloseAnim());
}

// Starts the move and the turn together and returns at once; the coroutines do the spacing.
// Without a marker the button turns where it stands. Only the marker's x and y are used, and they
// are taken as the button's anchored position. Angle 0 is upright, 180 upside down.
void SettingManager::MoveButton(Object* button, Object* marker, float angle) {
    if (!button) return;
    // Markers are read as each step starts, so a moved marker redirects later buttons.
    if (marker) {
        eng::Vec3 to = marker->transform().localPosition();
        eng::tweens::AnchorPos(*button, to.xy(), kMove).SetEase(eng::Ease::InOutSine);
    }
    eng::tweens::RotateZ(*button, angle, kMove);
}

// Starts come at 0, 0.1, 0.2 and 0.3 s. Each handle is resolved only when its turn comes, after
// the waits, so a button that has gone by then is passed over by MoveButton's null check.
eng::Routine SettingManager::ButtonOpenAnim() {
    MoveButton(musicButton.get(), musicStopRect.get(), 0);
    co_await eng::Wait(kStagger);
    MoveButton(soundButton.get(), soundStopRect.get(), 0);
    co_await eng::Wait(kStagger);
    MoveButton(PrivacyButton.get(), PrivacyStopRect.get(), 0);
    co_await eng::Wait(kStagger);
    MoveButton(FBButton.get(), FBStopRect.get(), 0);
}

// All four go to the one base marker, with sound leaving before music, the reverse of the opening
// order for that pair.
eng::Routine SettingManager::ButtonCloseAnim() {
    MoveButton(soundButton.get(), baseRectPosition.get(), 180);
    co_await eng::Wait(kStagger);
    MoveButton(musicButton.get(), baseRectPosition.get(), 180);
    co_await eng::Wait(kStagger);
    MoveButton(PrivacyButton.get(), baseRectPosition.get(), 180);
    co_await eng::Wait(kStagger);
    MoveButton(FBButton.get(), baseRectPosition.get(), 180);
    // Belongs to the panel: if the back key removes it first, this never runs.
    eng::Handle<SettingManager> self(this);
    // The last button has only just started when this is reached, so removal waits one more move:
    // 0.3 s of staggers plus 0.3 s makes 0.6 s from the start of the fold.
    Invoke(
        [self] {
            if (SettingManager* s = self.get()) s->DestroyPanel();
        },
        kMove);
}

// Pop takes whatever is on top, so this panel must be the top one when the fold ends. Destroying
// its own object as well removes the panel even when there is no StackManager.
void SettingManager::DestroyPanel() {
    if (StackManager* stack = StackManager::Instance.get()) eng::Destroy(stack->Pop().get());
    eng::Destroy(&gameObject());
}

// Templates bind to these strings, as the close button does to SettingButtonCloseAnim, so a
// renamed member must keep its string or the templates must change with it.
void SettingManager::Reflect(eng::TypeBuilder<SettingManager>& t) {
    t.Field("SoundOn", &SettingManager::SoundOn)
        .Field("SoundOff", &SettingManager::SoundOff)
        .Field("MusicOff", &SettingManager::MusicOff)
        .Field("MusicOn", &SettingManager::MusicOn)
        .Field("musicButton", &SettingManager::musicButton)
        .Field("soundButton", &SettingManager::soundButton)
        .Field("PrivacyButton", &SettingManager::PrivacyButton)
        .Field("FBButton", &SettingManager::FBButton)
        .Field("musicStopRect", &SettingManager::musicStopRect)
        .Field("soundStopRect", &SettingManager::soundStopRect)
        .Field("PrivacyStopRect", &SettingManager::PrivacyStopRect)
        .Field("FBStopRect", &SettingManager::FBStopRect)
        .Field("baseRectPosition", &SettingManager::baseRectPosition)
        .Field("motionButton", &SettingManager::motionButton)
        .Field("languageButton", &SettingManager::languageButton)
        .Field("MotionOn", &SettingManager::MotionOn)
        .Field("MotionOff", &SettingManager::MotionOff)
        .Field("timeButton", &SettingManager::timeButton)
        .Field("tapButton", &SettingManager::tapButton)
        .Method("SettingButtonOpenAnim", &SettingManager::SettingButtonOpenAnim)
        .Method("SettingButtonCloseAnim", &SettingManager::SettingButtonCloseAnim)
        .Method("SoundOnOff", &SettingManager::SoundOnOff)
        .Method("MusicOnOff", &SettingManager::MusicOnOff)
        .Method("ReduceMotionOnOff", &SettingManager::ReduceMotionOnOff)
        .Method("NextLanguage", &SettingManager::NextLanguage)
        .Method("TimeToSpareOnOff", &SettingManager::TimeToSpareOnOff)
        .Method("TapToPullOnOff", &SettingManager::TapToPullOnOff)
        .Method("PrivacyPolicy", &SettingManager::PrivacyPolicy)
        .Method("FBPage", &SettingManager::FBPage)
        .Method("SetImagesProper", &SettingManager::SetImagesProper);
}

PLONK_REGISTER(SettingManager)

}  // namespace game
