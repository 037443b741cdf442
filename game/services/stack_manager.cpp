/*
 * Keeps a last-in, first-out list of handles to open pop-ups and settles, frame by frame, what the
 * back key, the pad's start button and the focus may do. Panels enter through Push, which first
 * closes an open quit question, and leave through BackBtnPress, CloseTopOrAsk or Pop. Quit
 * questions and panels outside the list are reached through static routes that other components
 * fill, so no scene class is named here. The object outlives scene loads, and an entry can outlive
 * its panel, so a handle must be resolved before use.
 */
#include "game/services/stack_manager.h"
#include "game/common/defs.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/controls.h"
#include "engine/input/input.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "game/services/sound_manager.h"

namespace game {

using eng::Handle;
using eng::Object;

eng::Slot<StackManager> StackManager::Instance;
Route<> StackManager::MenuQuitQuestion;
Route<> StackManager::PlayQuitQuestion;
Route<> StackManager::CloseQuitQuestion;
Route<bool&> StackManager::QuitQuestionOpen;
Route<bool&> StackManager::CloseLoosePanel;
eng::Slot<eng::Component> StackManager::PlayField;

namespace {
void Click() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayUIClickSound();
}
// Matched by object name, so renaming one of these panels lets the back key close it.
bool Protected(const std::string& name) {
    return name == "WinOrLosePopup" || name == "WinningScreen" || name == "ScoreHelp";
}
}  // namespace

void StackManager::Awake() {
    gameObject().world().DontDestroyOnLoad(gameObject());
}

void StackManager::Start() {
    Instance.FillIfEmpty(this);
    // The default 0 stands for "nothing stored", so a stored 0 also becomes level 1, while a
    // stored 7 gives LevelIndex 7.
    int stored = eng::Prefs::GetInt(PrefKey::CurrentLevel, 0);
    if (stored != 0) {
        LevelIndex = stored;
    } else {
        eng::Prefs::SetInt(PrefKey::CurrentLevel, 1);
        LevelIndex = 1;
    }
}

void StackManager::Update() {
    // Runs before the checks below: a press that removes the last panel already counts as an empty
    // stack for them in this frame.
    if (eng::Input::GetBackKeyDown()) BackBtnPress();
    if (eng::Controls::ButtonDown(SDL_CONTROLLER_BUTTON_START) && stack.empty()) OpenSettings();
    if (!stack.empty() || !PlayField) return;
    // A quit question is a panel too: its answers take the focus.
    bool asking = false;
    QuitQuestionOpen(asking);
    if (!asking) eng::FocusSystem::Yield();
}

void StackManager::OpenSettings() {
    // The pad's start button does what the scene's own settings button does.
    eng::World* w = eng::World::Current();
    if (!w) return;
    // The button is found by the method it calls, not by name or place, so this works in whichever
    // scene has one that is live, active and interactable. The first match ends the search, which
    // keeps it to one panel.
    for (eng::Component* comp : w->ComponentsOf<eng::Button>()) {
        auto* b = eng::ComponentCast<eng::Button>(comp);
        if (b->destroyed() || !b->interactable || !b->gameObject().activeInHierarchy()) continue;
        for (const auto& call : b->onClick.persistentCalls)
            if (call.call.ends_with(".CreateSettingPanel")) {
                b->Click();
                return;
            }
    }
}

void StackManager::Push(Object* obj) {
    // Never two modal panels at once: a quit question under a new panel goes.
    CloseQuitQuestion();
    stack.emplace_back(obj);
}

Handle<Object> StackManager::Pop() {
    if (stack.empty()) {
        eng::Log::Write("Pool is empty!");
        return {};
    }
    // Copied before pop_back, which would leave a reference to the last entry dangling.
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
        bool closed = false;
        // The argument stays false unless a handler closes something; only then does the press go
        // on to a quit question.
        CloseLoosePanel(closed);
        if (closed) return;
        if (scene == SceneIndex::Level || scene == SceneIndex::Score)
            PlayQuitQuestion();
        else if (scene == SceneIndex::Menu)
            MenuQuitQuestion();
        return;
    }
    Object* top = stack.back().get();
    if (!top) {
        // Its panel went with an earlier scene; forget the entry.
        stack.pop_back();
        return;
    }
    // The panel keeps its place on the stack, so further presses end here too until something else
    // removes it.
    if (Protected(top->name())) return;
    stack.pop_back();
    eng::Destroy(top);
}

void StackManager::CloseTopOrAsk(const std::function<void()>& askToQuit) {
    Click();
    StackManager* stack = Instance.get();
    // A missing manager is treated like an empty stack: the question is asked.
    if (stack && stack->Count() > 0) {
        eng::Destroy(stack->Pop().get());
        return;
    }
    askToQuit();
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

PLONK_REGISTER(StackManager)

}  // namespace game
