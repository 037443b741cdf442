/*
 * Lets the player pick a stake and pay it to enter a level. CurrentIndex, a position in BetValues,
 * is the state the methods share: the arrows move it, WriteTexts shows it and passes it to the
 * session, and StartGame charges the stake it points to. StartGame makes its checks before it
 * changes anything, then stores the level number and loads the level scene, where the level
 * builder reads that number back.
 */
#include "game/level/start_level_screen.h"
#include "game/common/defs.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "game/common/ui_util.h"
#include "game/services/ad_manager.h"
#include "game/services/score_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"

namespace game {

using eng::Object;

// A reference, not a slot of its own: whatever is written through Instance lands in
// Session::EntryFee, outside this screen object.
StakeSlot& StartLevelScreen::Instance = Session::EntryFee;

namespace {
void Click() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayUIClickSound();
}
void Back() {
    if (StackManager* stack = StackManager::Instance.get()) stack->BackBtnPress();
}
// Has to match GameProcess::kCampaignLevels. If it were higher, the player could pay for a level
// the builder does not build.
constexpr int kLastLevel = 80;
}  // namespace

void StartLevelScreen::Awake() {
    // Filled in Awake because Start already hands the list to the session and compares
    // CurrentIndex with its size.
    BetValues = {50, 100, 500, 1000};
}

void StartLevelScreen::Start() {
    Instance.FillIfEmpty(this, BetValues, CurrentIndex);
    BindButton(Previous.get(), Call(this, &StartLevelScreen::PreviousFun));
    BindButton(Next.get(), Call(this, &StartLevelScreen::NextFun));
    BindButton(Play.get(), Call(this, &StartLevelScreen::StartGame));
    BindButton(&gameObject(), "Content/CloseBtn", [] { Back(); });
    ShowArrows();
    SetText(
        Header.get(),
        eng::Message("Level - {level}").Arg("level", eng::Prefs::GetInt(PrefKey::CurrentLevel, 0)));
}

void StartLevelScreen::PreviousFun() {
    Click();
    if (CurrentIndex > 0) --CurrentIndex;
    WriteTexts();
}

void StartLevelScreen::NextFun() {
    Click();
    // With four stakes the index stops at 3, since 3 + 1 equals the size. The guard is needed
    // besides the disabled arrow because the method can also be called by name through Reflect.
    if (CurrentIndex + 1 != static_cast<int>(BetValues.size())) ++CurrentIndex;
    WriteTexts();
}

void StartLevelScreen::ShowArrows() {
    // An arrow with no stake beyond it is not offered.
    auto live = [](const eng::Handle<Object>& arrow, bool on) {
        if (Object* o = arrow.get())
            if (auto* b = o->GetComponent<eng::Button>()) b->interactable = on;
    };
    // At index 0 Previous is off, and at index 3 of four stakes Next is off.
    live(Previous, CurrentIndex > 0);
    live(Next, CurrentIndex + 1 < static_cast<int>(BetValues.size()));
}

void StartLevelScreen::WriteTexts() {
    ShowArrows();
    Instance.Update(*this, BetValues, CurrentIndex);
    int stake = BetValues[static_cast<std::size_t>(CurrentIndex)];
    SetText(BetAmount.get(), std::to_string(stake));
    // The win shown is twice the stake, so a stake of 500 shows 1000.
    SetText(WinAmount.get(), std::to_string(stake * 2));
}

void StartLevelScreen::StartGame() {
    Click();
    int stake = BetValues[static_cast<std::size_t>(CurrentIndex)];
    // Coins equal to the stake are enough. This return and the one for the last level both come
    // before the charge, so a refused start costs nothing.
    if (ScoreManager::StoredCoins() < stake) {
        Insufficient();
        return;
    }
    StackManager* stack = StackManager::Instance.get();
    // The stack manager's level comes first, and the preference serves only when there is no
    // manager. Level 80 still starts; 81 opens the coming-soon panel.
    int level = stack ? stack->LevelIndex : eng::Prefs::GetInt(PrefKey::CurrentLevel, 1);
    if (level > kLastLevel) {
        ComingSoon();
        return;
    }
    if (stack) stack->Clear();
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
    if (ScoreManager* coins = ScoreManager::instace.get()) coins->DecreaseCurrentScore(stake);
    Instance.Update(*this, BetValues, CurrentIndex);
    // Stored as text because GameProcess::StoredLevel reads a string, and before LoadScene so that
    // the builder's Start finds it.
    eng::Prefs::SetString(PrefKey::Level, std::to_string(level));
    gameObject().world().LoadScene(SceneIndex::Level);
}

void StartLevelScreen::Insufficient() {
    eng::Transform* parent = transform().parent();
    Object* panel = OpenPanel("MainMenu/Insufficient", "Insufficient", parent, true);
    if (!panel) return;
    BindButton(panel, "Content/Image/CloseBtn", [] { Back(); });
    // The close button goes through the stack's back step, so the panel has to be pushed here for
    // that step to find it.
    if (StackManager* stack = StackManager::Instance.get()) stack->Push(panel);
}

void StartLevelScreen::ComingSoon() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayPopUpSound();
    Object* panel =
        OpenPanel("MainMenu/Coming Soon", "ComingSoonObject", transform().parent(), false);
    if (!panel) return;
    ComingSoonObject = panel;
    if (StackManager* stack = StackManager::Instance.get()) stack->Push(panel);
    // The handler looks for the menu's question at the press, not when it is bound, and captures
    // nothing from this screen.
    BindButton(panel, "Content/Image/Yes", [] {
        // In the menu, its back button's way; without a main menu in this
        // scene, close the panel the way back does.
        if (StackManager::MenuQuitQuestion)
            StackManager::CloseTopOrAsk([] { StackManager::MenuQuitQuestion(); });
        else
            Back();
    });
}

void StartLevelScreen::Reflect(eng::TypeBuilder<StartLevelScreen>& t) {
    // CurrentIndex is a field, so a starting stake can be set from outside and must be a valid
    // position in BetValues. BetValues has only a getter, as Awake overwrites it.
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
