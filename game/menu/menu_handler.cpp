#include "game/menu/menu_handler.h"

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/storage/prefs.h"
#include "game/common/ui_util.h"
#include "game/menu/settings_manager.h"
#include "game/menu/sound_manager.h"
#include "game/menu/stack_manager.h"

namespace game {

using eng::Object;

eng::Slot<MenuHandler> MenuHandler::Instance;

namespace {
SoundManager* Sound() {
    return SoundManager::Instance.get();
}
}  // namespace

void MenuHandler::Awake() {
    Instance.FillIfEmpty(this);
}

void MenuHandler::Start() {
    // Applies the stored switches to the effects and to this menu's music.
    if (SoundManager* s = Sound()) {
        if (eng::Prefs::GetInt("Sound", 1) == 1)
            s->SoundOn();
        else
            s->SoundOff();
        if (eng::Prefs::GetInt("Music", 1) == 1)
            s->MusicOn();
        else
            s->MusicOff();
    }
}

void MenuHandler::Update() {
    SetText(CoinCount.get(), std::to_string(eng::Prefs::GetInt("Vombleton", 0)));
}

void MenuHandler::ConfirmationPopUp() {
    if (Confirmation) return;
    if (SoundManager* s = Sound()) s->PlayPopUpSound();
    Object* panel = OpenPanel("MainMenu/Confirmation", "Confirmation", &transform(), false);
    if (!panel) return;
    Confirmation = panel;
    // The template asks about leaving a level; in the menu the question is the app.
    SetText(panel->Find("Content/Header/Title"), "Quit");
    SetText(panel->Find("Content/Question"), "Leave Plonkaroo?");
    SetText(panel->Find("Content/Message"), "Your coins and stars are kept.");
    BindButton(panel, "Content/Image/Yes", Call(this, &MenuHandler::YES));
    BindButton(panel, "Content/Image/No", Call(this, &MenuHandler::NO));
}

void MenuHandler::YES() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    eng::Destroy(Confirmation.get());
    eng::Platform::Quit();
}

void MenuHandler::NO() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    eng::Destroy(Confirmation.get());
}

void MenuHandler::BackButtonPress() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    if (StackManager* stack = StackManager::Instance.get(); stack && stack->Count() > 0) {
        eng::Destroy(stack->Pop().get());
        return;
    }
    ConfirmationPopUp();
}

void MenuHandler::StartLevelScreen() {
    Object* screen = OpenPanel("MainMenu/StartLevelScreen", "StartScreen", &transform(), false);
    if (!screen) return;
    StartScreen = screen;
    if (StackManager* stack = StackManager::Instance.get()) stack->Push(screen);
}

void MenuHandler::CreateSettingPanel() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    Object* panel = OpenPanel("GameComplete/SettingPanel", "SettingPanel", &transform(), false);
    if (!panel) return;
    SettingPanel = panel;
    if (SettingManager* settings = SettingManager::instance.get())
        settings->SettingButtonOpenAnim();
    if (StackManager* stack = StackManager::Instance.get()) stack->Push(panel);
}

void MenuHandler::Reflect(eng::TypeBuilder<MenuHandler>& t) {
    t.Field("CoinCount", &MenuHandler::CoinCount)
        .Method("ConfirmationPopUp", &MenuHandler::ConfirmationPopUp)
        .Method("YES", &MenuHandler::YES)
        .Method("NO", &MenuHandler::NO)
        .Method("BackButtonPress", &MenuHandler::BackButtonPress)
        .Method("StartLevelScreen", &MenuHandler::StartLevelScreen)
        .Method("CreateSettingPanel", &MenuHandler::CreateSettingPanel);
    ReflectCoinsPanel(t);
}

PLONK_REGISTER(MenuHandler)

}  // namespace game
