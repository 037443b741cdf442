/*
 * Runs the main menu. Awake hooks the menu into the slots through which the sound, panel-stack and
 * advertising services reach it, Start applies the stored sound switches and listens for remote
 * settings, and Update keeps the coin label current. Most button operations take one path: make a
 * panel from a template, give up if there is none, keep its handle, push it on the panel stack and
 * bind its buttons. The quit question differs: it is held in Confirmation and not pushed here, so
 * its own methods destroy it. Score mode, replays and the workshop leave by loading another scene.
 */
#include "game/menu/menu_handler.h"
#include "game/common/defs.h"
#include "game/common/motion.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/remote_config.h"
#include "engine/platform/settings.h"
#include "engine/storage/prefs.h"
#include "game/common/ui_util.h"
#include "game/services/ad_manager.h"
#include "game/services/native_share.h"
#include "game/services/score_manager.h"
#include "game/services/settings_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"

namespace game {

using eng::Object;

eng::Slot<MenuHandler> MenuHandler::Instance;

namespace {
SoundManager* Sound() {
    return SoundManager::Instance.get();
}
StackManager* Stack() {
    return StackManager::Instance.get();
}
bool OnAndroid() {
    return eng::Platform::Name() == "android";
}
// Second half of the subscription key. Start and OnDestroy must pass the same id and name, or the
// handler would stay subscribed after the menu is gone.
const char* const kRemoteHandler = "HandleRemoteUpdate";
}  // namespace

void MenuHandler::Awake() {
    Instance.FillIfEmpty(this);
    SoundManager::Music.FillIfEmpty(this, &MenuHandler::SetMusicVolume);
    StackManager::MenuQuitQuestion.FillIfEmpty(this, &MenuHandler::ConfirmationPopUp);
    StackManager::CloseQuitQuestion.FillIfEmpty(this, &MenuHandler::CloseQuestion);
    StackManager::QuitQuestionOpen.FillIfEmpty(this, &MenuHandler::ReportQuestion);
    AdManager::MenuVideoWatched.FillIfEmpty(this, &MenuHandler::RewardPlonkarooUser);
    AdManager::MenuVideoSkipped.FillIfEmpty(this, &MenuHandler::VideoSkipped);
    // Kept as a float so that HandleRemoteUpdate compares two values rounded alike: 1.1 as a float
    // is slightly more than 1.1 as a double and would pass for a newer version. Reading it in
    // Awake puts the real number in place before Start subscribes.
    CurrentVersion = static_cast<float>(eng::Settings::version());
    playLink = eng::Settings::storeUrl();
}

// The subscription comes first because the settings-panel branch returns early.
void MenuHandler::Start() {
    eng::RemoteConfig::Updated().Subscribe({id(), kRemoteHandler},
                                           Call(this, &MenuHandler::HandleRemoteUpdate));
    if (Object* panel = SettingPanel.get())
        if (auto* settings = panel->GetComponent<SettingManager>()) {
            settings->SetImagesProper();
            return;
        }
    // No panel in the scene: the same switches, straight to both sources.
    if (SoundManager* s = Sound()) {
        if (SoundManager::IsSoundOn())
            s->SoundOn();
        else
            s->SoundOff();
        if (SoundManager::IsMusicOn())
            s->MusicOn();
        else
            s->MusicOff();
    }
}

void MenuHandler::OnDestroy() {
    eng::RemoteConfig::Updated().Unsubscribe({id(), kRemoteHandler});
}

// Whether coins were won is judged by the running total of coins added, not by the balance, which
// also falls when coins are spent. The first frame only records the total: with coinsAdded_ at -1
// and 300 added so far, won is false and the label does not count up. If the total is 400 on a
// later frame, won is true for that one frame and the label starts counting.
void MenuHandler::Update() {
    ScoreManager* coins = ScoreManager::instace.get();
    const int added = coins ? coins->coinsAdded() : 0;
    const bool won = coinsAdded_ >= 0 && added != coinsAdded_;
    coinsAdded_ = added;
    const int shown =
        coinLabel_.Step(ScoreManager::StoredCoins(), won, static_cast<float>(eng::DeltaTime()));
    SetText(CoinCount.get(), std::to_string(shown));
}

eng::Transform* MenuHandler::PanelParent() {
    return transform().parent();
}

// The current version doubles as the fallback, so when no "Version" is published the strict
// comparison fails and no prompt opens. An equal or older number opens none either.
void MenuHandler::HandleRemoteUpdate() {
    float version = eng::RemoteConfig::GetFloat("Version", CurrentVersion);
    if (version > CurrentVersion) ShowUpdateDialogue();
}

void MenuHandler::ShowUpdateDialogue() {
    if (SoundManager* s = Sound()) s->PlayPopUpSound();
    Object* panel = OpenPanel("MainMenu/ShowUpdate", "ShowUpdate", PanelParent(), false);
    if (!panel) return;
    Showupdate = panel;
    if (StackManager* stack = Stack()) stack->Push(panel);
    BindButton(panel, "Content/CloseBtn", Call(this, &MenuHandler::BackButtonPress));
    BindButton(panel, "Content/Image/Update", Call(this, &MenuHandler::RateUs));
    BindButton(panel, "Content/Image/Close", Call(this, &MenuHandler::BackButtonPress));
}

// Confirmation is not cleared by hand anywhere; this guard relies on the handle turning empty once
// YES, NO or CloseQuestion has destroyed the panel. Until then a repeated back key opens no second
// question.
void MenuHandler::ConfirmationPopUp() {
    if (Confirmation) return;
    if (SoundManager* s = Sound()) s->PlayPopUpSound();
    Object* panel = OpenPanel("MainMenu/Confirmation", "Confirmation", PanelParent(), false);
    if (!panel) return;
    Confirmation = panel;
    // The template asks about leaving a level; in the menu the question is the app.
    SetText(panel->Find("Content/Header/Title"), eng::Tx("Quit"));
    SetText(panel->Find("Content/Question"), eng::Tx("Leave Plonkaroo?"));
    SetText(panel->Find("Content/Message"), eng::Tx("Your coins and stars are kept."));
    BindButton(panel, "Content/Image/Yes", Call(this, &MenuHandler::YES));
    BindButton(panel, "Content/Image/No", Call(this, &MenuHandler::NO));
}

void MenuHandler::YES() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    eng::Destroy(Confirmation.get());
    eng::Platform::Quit();
}

// Closes without the click sound that NO plays, because here another panel replaces the question
// and no button of it was pressed.
void MenuHandler::CloseQuestion() {
    eng::Destroy(Confirmation.get());
}

void MenuHandler::NO() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    eng::Destroy(Confirmation.get());
}

// The question is handed over as a callback, so the shared close logic can ask in the menu's own
// words when no panel is open.
void MenuHandler::BackButtonPress() {
    StackManager::CloseTopOrAsk([this] { ConfirmationPopUp(); });
}

void MenuHandler::SetMusicVolume(float volume) {
    if (auto* music = GetComponent<eng::AudioSource>()) music->SetVolume(volume);
}

// The log line and the click come before the platform test, so the button still responds where
// sharing is not offered.
void MenuHandler::ShareGame() {
    eng::Log::Write("Share Game");
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    if (!OnAndroid()) return;
    if (NativeShare* share = NativeShare::Instance.get())
        share->ShareText(shareHeader + " Download for Android - " + playLink);
}

void MenuHandler::RateUs() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    if (OnAndroid()) eng::Platform::OpenURL(playLink);
}

// Runs twice on a first play: the hint is still 0, so the help opens and this call ends; the
// help's Play button stores 1 and calls again, and that call reaches the entry-fee screen.
void MenuHandler::StartLevelScreen() {
    if (eng::Prefs::GetInt(PrefKey::LevelHint, 0) == 0) {
        ShowHelp("Level");
        return;
    }
    Object* screen = OpenPanel("MainMenu/StartLevelScreen", "StartScreen", PanelParent(), false);
    if (!screen) return;
    StartScreen = screen;
    if (StackManager* stack = Stack()) stack->Push(screen);
}

// Works as StartLevelScreen does, with its own hint, so each mode shows its help once.
void MenuHandler::ScoreCreater() {
    if (eng::Prefs::GetInt(PrefKey::ScoreHint, 0) != 0)
        gameObject().world().LoadScene("Score");
    else
        ShowHelp("Contest");
}

// Any Mode other than "Contest" gets the level text, the level hint and the level screen.
void MenuHandler::ShowHelp(std::string Mode) {
    Object* panel = MakePanel("MainMenu/ScoreHelp", "ScoreHelp", PanelParent(), false);
    if (!panel) return;
    HelpObject = panel;
    if (StackManager* stack = Stack()) stack->Push(panel);
    const bool contest = Mode == "Contest";
    SetText(
        panel->Find("Content/Image/Text"),
        contest
            ? eng::Tx("Don't let it get timer empty and shoot highlight coconut to get good score")
            : eng::Tx("Shoot highlight coconut to get in next level"));
    // The button keeps a handle and not a bare pointer, so a press after the menu has been
    // destroyed does nothing.
    eng::Handle<MenuHandler> self(this);
    BindButton(panel, "Content/Image/Play", [self, contest] {
        MenuHandler* menu = self.get();
        if (!menu) return;
        // Must be stored before the mode is started again below; with the hint still 0, that call
        // would open the help once more.
        eng::Prefs::SetInt(contest ? PrefKey::ScoreHint : PrefKey::LevelHint, 1);
        // Pop takes whatever is on top, so this counts on the help panel being the top one while
        // its button can be pressed. It goes before the next screen is pushed, which keeps the
        // stack in order.
        if (StackManager* stack = Stack()) eng::Destroy(stack->Pop().get());
        if (contest)
            menu->ScoreCreater();
        else
            menu->StartLevelScreen();
    });
}

// The choice is written to the stack manager, which outlives the scene change, and must be set
// before the load: the menu and its fields go with the scene.
void MenuHandler::Level(int Level) {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    if (StackManager* stack = Stack()) {
        stack->LocalLevel = true;
        stack->LocalLevelIndex = Level;
    }
    gameObject().world().LoadScene(SceneIndex::Level);
}

void MenuHandler::MoreApp() {
    Object* panel = MakePanel("More Apps/More Apps", "More Apps", PanelParent(), false);
    if (!panel) return;
    MoreAppObject = panel;
    StackManager* stack = Stack();
    if (stack) stack->Push(panel);
    // The button calls the stack manager directly, so it can be bound only when there is one. It
    // follows the back key's rules, unlike BackButtonPress, which closes the top panel whatever
    // its name.
    if (stack) BindButton(panel, "CloseBtn", Call(stack, &StackManager::BackBtnPress));
}

void MenuHandler::CreateSettingPanel() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    // Parented under the menu itself, not under PanelParent() like the other panels.
    Object* panel = MakePanel("GameComplete/SettingPanel", "SettingPanel", &transform(), false);
    if (!panel) return;
    SettingPanel = panel;
    if (SettingManager* settings = SettingManager::instance.get())
        settings->SettingButtonOpenAnim();
    if (StackManager* stack = Stack()) stack->Push(panel);
}

void MenuHandler::OpenWorkshop() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    gameObject().world().LoadScene("Workshop");
}

void MenuHandler::ShowLevelList() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    Object* panel = OpenPanel("MainMenu/LevelSelect", "LevelSelect", PanelParent(), false);
    if (!panel) return;
    LevelList = panel;
    StackManager* stack = Stack();
    if (stack) stack->Push(panel);
    if (stack) BindButton(panel, "Content/CloseBtn", Call(stack, &StackManager::BackBtnPress));
}

// Scene data binds the menu's buttons by these strings, so renaming one means changing the scenes
// too. YES and NO are absent because ConfirmationPopUp binds them in code.
void MenuHandler::Reflect(eng::TypeBuilder<MenuHandler>& t) {
    t.Field("SettingPanel", &MenuHandler::SettingPanel)
        .Field("CoinCount", &MenuHandler::CoinCount)
        .Property("CurrentVersion", [](const MenuHandler& m) { return m.CurrentVersion; })
        .Property("Showupdate", [](const MenuHandler& m) { return m.Showupdate; })
        .Property("HelpObject", [](const MenuHandler& m) { return m.HelpObject; })
        .Property("playLink", [](const MenuHandler& m) { return m.playLink; })
        .Method("ConfirmationPopUp", &MenuHandler::ConfirmationPopUp)
        .Method("BackButtonPress", &MenuHandler::BackButtonPress)
        .Method("ShareGame", &MenuHandler::ShareGame)
        .Method("RateUs", &MenuHandler::RateUs)
        .Method("StartLevelScreen", &MenuHandler::StartLevelScreen)
        .Method("CreateSettingPanel", &MenuHandler::CreateSettingPanel)
        .Method("Level", &MenuHandler::Level)
        .Method("MoreApp", &MenuHandler::MoreApp)
        .Method("ScoreCreater", &MenuHandler::ScoreCreater)
        .Method("ShowLevelList", &MenuHandler::ShowLevelList)
        .Method("OpenWorkshop", &MenuHandler::OpenWorkshop);
    // Adds the coins-for-video members to the same builder; their list stands beside their code in
    // menu_coins.cpp.
    ReflectCoinsPanel(t);
}

PLONK_REGISTER(MenuHandler)

}  // namespace game
