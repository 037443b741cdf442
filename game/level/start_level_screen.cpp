#include "game/level/start_level_screen.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "game/common/ui_util.h"
#include "game/menu/menu_handler.h"
#include "game/menu/sound_manager.h"
#include "game/menu/stack_manager.h"
#include "game/rewards/ad_manager.h"
#include "game/rewards/score_manager.h"

namespace game {

using eng::Object;

StakeSlot StartLevelScreen::Instance;

namespace {
void Click() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayUIClickSound();
}
void Back() {
    if (StackManager* stack = StackManager::Instance.get()) stack->BackBtnPress();
}
constexpr int kLastLevel = 80;
}  // namespace

bool StakeSlot::Current(const State& s) {
    const eng::World* w = eng::World::Current();
    return s.filled && w && w->uid() == s.world;
}

bool StakeSlot::FillIfEmpty(StartLevelScreen* screen) {
    State& s = state_.get();
    if (s.screen) return false;
    s.screen = screen;
    s.filled = screen != nullptr;
    s.world = eng::World::Current() ? eng::World::Current()->uid() : 0;
    if (screen) Update(*screen);
    return true;
}

void StakeSlot::Update(const StartLevelScreen& from) {
    State& s = state_.get();
    if (s.screen.get() != &from) return;
    s.BetValues = from.BetValues;
    s.CurrentIndex = from.CurrentIndex;
}

void StakeSlot::Clear() {
    state_.get() = State{};
}

int StakeSlot::Stake() const {
    const State& s = state_.get();
    if (!Current(s) || s.CurrentIndex < 0 || s.CurrentIndex >= static_cast<int>(s.BetValues.size()))
        return 0;
    return s.BetValues[static_cast<std::size_t>(s.CurrentIndex)];
}

void StartLevelScreen::Awake() {
    BetValues = {50, 100, 500, 1000};
}

void StartLevelScreen::Start() {
    Instance.FillIfEmpty(this);
    BindButton(Previous.get(), Call(this, &StartLevelScreen::PreviousFun));
    BindButton(Next.get(), Call(this, &StartLevelScreen::NextFun));
    BindButton(Play.get(), Call(this, &StartLevelScreen::StartGame));
    BindButton(&gameObject(), "Content/CloseBtn", [] { Back(); });
    SetText(Header.get(), "Level - " + std::to_string(eng::Prefs::GetInt("CurrentLevel", 0)));
}

void StartLevelScreen::PreviousFun() {
    Click();
    if (CurrentIndex > 0) --CurrentIndex;
    WriteTexts();
}

void StartLevelScreen::NextFun() {
    Click();
    if (CurrentIndex + 1 != static_cast<int>(BetValues.size())) ++CurrentIndex;
    WriteTexts();
}

void StartLevelScreen::WriteTexts() {
    Instance.Update(*this);
    int stake = BetValues[static_cast<std::size_t>(CurrentIndex)];
    SetText(BetAmount.get(), std::to_string(stake));
    SetText(WinAmount.get(), std::to_string(stake * 2));
}

void StartLevelScreen::StartGame() {
    Click();
    int stake = BetValues[static_cast<std::size_t>(CurrentIndex)];
    if (eng::Prefs::GetInt("Vombleton", 0) < stake) {
        Insufficient();
        return;
    }
    StackManager* stack = StackManager::Instance.get();
    int level = stack ? stack->LevelIndex : eng::Prefs::GetInt("CurrentLevel", 1);
    if (level > kLastLevel) {
        ComingSoon();
        return;
    }
    if (stack) stack->Clear();
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
    if (ScoreManager* coins = ScoreManager::instace.get()) coins->DecreaseCurrentScore(stake);
    Instance.Update(*this);
    eng::Prefs::SetString("Level", std::to_string(level));
    gameObject().world().LoadScene(1);
}

void StartLevelScreen::Insufficient() {
    eng::Transform* parent = transform().parent();
    Object* panel = OpenPanel("MainMenu/Insufficient", "Insufficient", parent, true);
    if (!panel) return;
    BindButton(panel, "Content/Image/CloseBtn", [] { Back(); });
    if (StackManager* stack = StackManager::Instance.get()) stack->Push(panel);
}

void StartLevelScreen::ComingSoon() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayPopUpSound();
    Object* panel =
        OpenPanel("MainMenu/Coming Soon", "ComingSoonObject", transform().parent(), false);
    if (!panel) return;
    ComingSoonObject = panel;
    if (StackManager* stack = StackManager::Instance.get()) stack->Push(panel);
    BindButton(panel, "Content/Image/Yes", [] {
        // Without a main menu in this scene, close the panel the way back does.
        if (MenuHandler* menu = MenuHandler::Instance.get())
            menu->BackButtonPress();
        else
            Back();
    });
}

void StartLevelScreen::Reflect(eng::TypeBuilder<StartLevelScreen>& t) {
    t.Field("WinAmount", &StartLevelScreen::WinAmount)
        .Field("BetAmount", &StartLevelScreen::BetAmount)
        .Field("Previous", &StartLevelScreen::Previous)
        .Field("Next", &StartLevelScreen::Next)
        .Field("Play", &StartLevelScreen::Play)
        .Field("Header", &StartLevelScreen::Header)
        .Field("CurrentIndex", &StartLevelScreen::CurrentIndex)
        .Property("BetValues", [](const StartLevelScreen& s) { return s.BetValues; })
        .Method("PreviousFun", &StartLevelScreen::PreviousFun)
        .Method("NextFun", &StartLevelScreen::NextFun)
        .Method("StartGame", &StartLevelScreen::StartGame)
        .Method("ComingSoon", &StartLevelScreen::ComingSoon);
}

PLONK_REGISTER(StartLevelScreen)

}  // namespace game
