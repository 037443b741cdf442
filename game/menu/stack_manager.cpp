/*
 * Keeps the open panels on a stack and decides what the back key does: close the top panel, forget
 * an entry whose panel is gone or, with nothing open, ask whether to leave. StackManager lives
 * through scene changes and so also carries the level choice from the menu into the game. In
 * scenes 1 and 2 the question belongs to BackBtnController, which stops the slingshot while it is
 * open and returns to scene 0 on yes; in scene 0 it belongs to MenuHandler.
 */
#include "game/menu/stack_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/storage/prefs.h"
#include "game/common/ui_util.h"
#include "game/level/start_level_screen.h"
#include "game/menu/menu_handler.h"
#include "game/menu/sound_manager.h"
#include "game/rewards/ad_manager.h"
#include "game/slingshot/slingshot.h"
#include "game/slingshot/slingshot_score.h"

namespace game {

using eng::Handle;
using eng::Object;

eng::Slot<StackManager> StackManager::Instance;
eng::Slot<BackBtnController> BackBtnController::Instance;

namespace {
void Click() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayUIClickSound();
}
// Panels that the back key leaves open. The names must match those given when the panels are made,
// as in MenuHandler::ShowHelp. BackBtnController::BackButtonPress does not consult this list.
bool Protected(const std::string& name) {
    return name == "WinOrLosePopup" || name == "WinningScreen" || name == "ScoreHelp";
}
}  // namespace

void StackManager::Awake() {
    // Keeps the stack and the level choice across scene loads. Panels do not get this treatment
    // here, which is why an entry can outlive its panel.
    gameObject().world().DontDestroyOnLoad(gameObject());
}

void StackManager::Start() {
    // The slot is filled in Start, not Awake, so code that runs earlier can find it empty.
    Instance.FillIfEmpty(this);
    int stored = eng::Prefs::GetInt("CurrentLevel", 0);
    // Levels count from 1, which leaves 0 to mean that nothing is stored. A stored 7 is used as it
    // is; on a first run 1 is both used and saved.
    if (stored != 0) {
        LevelIndex = stored;
    } else {
        eng::Prefs::SetInt("CurrentLevel", 1);
        LevelIndex = 1;
    }
}

void StackManager::Update() {
    if (eng::Input::GetBackKeyDown()) BackBtnPress();
}

// The stack holds handles and does not own the panels. One destroyed elsewhere leaves an empty
// entry behind, and pushing the same panel twice makes two entries.
void StackManager::Push(Object* obj) {
    stack.emplace_back(obj);
}

// Only takes the entry off; destroying the panel is up to the caller. The handle is empty when the
// stack was, or when the panel no longer exists.
Handle<Object> StackManager::Pop() {
    if (stack.empty()) {
        eng::Log::Write("Pool is empty!");
        return {};
    }
    Handle<Object> top = stack.back();
    stack.pop_back();
    return top;
}

Handle<Object> StackManager::Peek() {
    if (stack.empty()) {
        eng::Log::Write("Pool is empty!");
        return {};
    }
    return stack.back();
}

void StackManager::BackBtnPress() {
    Click();
    int scene = gameObject().world().activeSceneIndex();
    if (stack.empty()) {
        // Any other scene has no question of its own, so there the key only clicks.
        if (scene == 1 || scene == 2) {
            if (BackBtnController* b = BackBtnController::Instance.get()) b->ConfirmationPopUp();
        } else if (scene == 0) {
            if (MenuHandler* menu = MenuHandler::Instance.get()) menu->ConfirmationPopUp();
        }
        return;
    }
    Object* top = stack.back().get();
    if (!top) {
        // Its panel went with an earlier scene; forget the entry.
        stack.pop_back();
        // One entry is dropped per press, and this press closes no panel.
        return;
    }
    // The entry stays on the stack, so the panels beneath it are out of the back key's reach as
    // well.
    if (Protected(top->name())) return;
    stack.pop_back();
    eng::Destroy(top);
}

void StackManager::Reflect(eng::TypeBuilder<StackManager>& t) {
    t.Field("LocalLevel", &StackManager::LocalLevel)
        .Field("LocalLevelIndex", &StackManager::LocalLevelIndex)
        .Field("LevelIndex", &StackManager::LevelIndex)
        .Field("IsContinueToGame", &StackManager::IsContinueToGame)
        .Field("IsKeepPlaying", &StackManager::IsKeepPlaying)
        .Property("stack", [](const StackManager& s) { return s.stack; })
        .Property("Count", [](const StackManager& s) { return s.Count(); })
        .Method("BackBtnPress", &StackManager::BackBtnPress);
}

void BackBtnController::Awake() {
    Instance.FillIfEmpty(this);
}

void BackBtnController::SetSlingshotEnabled(bool enabled) {
    // Scene 1 has its own slingshot class; any other scene tries the score mode one, and nothing
    // happens where that slot is empty.
    if (gameObject().world().activeSceneIndex() == 1) {
        if (SlingShot* s = SlingShot::Instance.get()) s->SetEnabled(enabled);
    } else if (SlingShotScore* s = SlingShotScore::Instance.get()) {
        s->SetEnabled(enabled);
    }
}

void BackBtnController::ConfirmationPopUp() {
    if (Confirmation) return;
    // The slingshot is off while the question is open, so that touching the panel does not shoot.
    // NO switches it on again; YES leaves the scene instead.
    SetSlingshotEnabled(false);
    Click();
    Object* panel = OpenPanel("MainMenu/Confirmation", "Confirmation", transform().parent(), true);
    if (!panel) return;
    Confirmation = panel;
    // The template asks about a level; score mode's game has no stake.
    if (gameObject().world().activeSceneIndex() == 2) {
        SetText(panel->Find("Content/Header/Title"), "Quit game");
        SetText(panel->Find("Content/Message"), "The score of this game will not count.");
        BindButton(panel, "Content/Image/Yes", Call(this, &BackBtnController::YES));
        BindButton(panel, "Content/Image/No", Call(this, &BackBtnController::NO));
        return;
    }
    // A level started with a stake: leaving loses it, and the question says so.
    StackManager* stack = StackManager::Instance.get();
    // With a stake of 50 the message names 50 coins. A replay from the level list has LocalLevel
    // set and costs nothing, so it keeps the template's text, as does a stake of 0.
    if (int stake = StartLevelScreen::Instance.Stake(); stake > 0 && stack && !stack->LocalLevel)
        SetText(panel->Find("Content/Message"),
                "The " + std::to_string(stake) + " coins you staked on this level will be lost.");
    BindButton(panel, "Content/Image/Yes", Call(this, &BackBtnController::YES));
    BindButton(panel, "Content/Image/No", Call(this, &BackBtnController::NO));
}

void BackBtnController::YES() {
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
    StackManager* stack = StackManager::Instance.get();
    // Cleared so that the next level started from the menu is not taken for a replay.
    if (stack) stack->LocalLevel = false;
    Click();
    eng::Destroy(Confirmation.get());
    gameObject().world().LoadScene(0);
    // The entries belong to the scene being left. Kept, they would use up presses of the back key
    // in the menu before it asked about quitting.
    if (stack) stack->Clear();
}

void BackBtnController::NO() {
    eng::Log::Write("NO");
    SetSlingshotEnabled(true);
    Click();
    eng::Destroy(Confirmation.get());
}

// Unlike StackManager::BackBtnPress, this closes the top panel whatever its name, and it asks the
// question in any scene once the stack is empty.
void BackBtnController::BackButtonPress() {
    Click();
    StackManager* stack = StackManager::Instance.get();
    if (stack && stack->Count() > 0) {
        eng::Destroy(stack->Pop().get());
        return;
    }
    ConfirmationPopUp();
}

void BackBtnController::Reflect(eng::TypeBuilder<BackBtnController>& t) {
    t.Property("Confirmation", [](const BackBtnController& b) { return b.Confirmation; })
        .Method("ConfirmationPopUp", &BackBtnController::ConfirmationPopUp)
        .Method("YES", &BackBtnController::YES)
        .Method("NO", &BackBtnController::NO)
        .Method("BackButtonPress", &BackBtnController::BackButtonPress);
}

PLONK_REGISTER(StackManager)
PLONK_REGISTER(BackBtnController)

}  // namespace game
