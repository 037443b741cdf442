/*
 * Runs the yes-or-no question shown before leaving a play scene. Awake hooks it into
 * StackManager's routes, so the back key can raise it and a newly pushed panel can remove it.
 * ConfirmationPopUp switches the slingshot off and keeps the panel in Confirmation, the one record
 * of whether the question is open. From there YES leaves the level, NO gives the slingshot back,
 * and CloseQuestion just removes the panel.
 */
#include "game/slingshot/back_button.h"
#include "game/common/defs.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/ui_util.h"
#include "game/services/ad_manager.h"
#include "game/services/played_layout.h"
#include "game/services/session.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"
#include "game/slingshot/slingshot_core.h"

namespace game {

using eng::Object;

eng::Slot<BackBtnController> BackBtnController::Instance;

namespace {
void Click() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayUIClickSound();
}
}  // namespace

void BackBtnController::Awake() {
    Instance.FillIfEmpty(this);
    StackManager::PlayQuitQuestion.FillIfEmpty(this, &BackBtnController::ConfirmationPopUp);
    StackManager::CloseQuitQuestion.FillIfEmpty(this, &BackBtnController::CloseQuestion);
    StackManager::QuitQuestionOpen.FillIfEmpty(this, &BackBtnController::ReportQuestion);
}

void BackBtnController::SetSlingshotEnabled(bool enabled) {
    if (SlingshotCore* s = SlingshotCore::InScene.get()) s->SetEnabled(enabled);
}

void BackBtnController::ConfirmationPopUp() {
    // A second back press with the question up can arrive here; it must not open another panel and
    // lose the handle to the first.
    if (Confirmation) return;
    SetSlingshotEnabled(false);
    Click();
    Object* panel = OpenPanel("MainMenu/Confirmation", "Confirmation", transform().parent(), true);
    if (!panel) return;
    Confirmation = panel;
    // The template asks about a level; score mode's game has no stake.
    if (gameObject().world().activeSceneIndex() == SceneIndex::Score) {
        SetText(panel->Find("Content/Header/Title"), eng::Tx("Quit game"));
        SetText(panel->Find("Content/Message"), eng::Tx("The score of this game will not count."));
        BindButton(panel, "Content/Image/Yes", Call(this, &BackBtnController::YES));
        BindButton(panel, "Content/Image/No", Call(this, &BackBtnController::NO));
        return;
    }
    // A level started with a stake: leaving loses it, and the question says so.
    StackManager* stack = StackManager::Instance.get();
    // A stake of 5 on a campaign level puts the plural text with 5 in the panel. With a stake of
    // 0, or in a replay from the list, the template's own message stays.
    if (int stake = Session::EntryFee.Stake(); stake > 0 && stack && !stack->LocalLevel)
        SetText(
            panel->Find("Content/Message"),
            eng::Message::Plural("The {n} coin you staked on this level will be lost.",
                                 "The {n} coins you staked on this level will be lost.", stake));
    BindButton(panel, "Content/Image/Yes", Call(this, &BackBtnController::YES));
    BindButton(panel, "Content/Image/No", Call(this, &BackBtnController::NO));
}

void BackBtnController::YES() {
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
    StackManager* stack = StackManager::Instance.get();
    // The flag sits on the persistent manager, so it would outlast this scene if left set.
    if (stack) stack->LocalLevel = false;
    Click();
    eng::Destroy(Confirmation.get());
    LeaveLevel(gameObject().world());
    // Only forgets the handles; it destroys no panel.
    if (stack) stack->Clear();
}

void BackBtnController::CloseQuestion() {
    // StackManager::Push calls this whether or not a question is open, so the handle may be empty.
    eng::Destroy(Confirmation.get());
}

void BackBtnController::NO() {
    eng::Log::Write("NO");
    // The one place in this class that switches the slingshot back on; the other two ways out of
    // the question leave it off.
    SetSlingshotEnabled(true);
    Click();
    // Confirmation is not reset by hand here or in the other exits: QuestionOpen and the guard in
    // ConfirmationPopUp rely on the handle testing false once its panel is gone.
    eng::Destroy(Confirmation.get());
}

void BackBtnController::BackButtonPress() {
    // Capturing this is enough, because CloseTopOrAsk runs the function before it returns and does
    // not keep it.
    StackManager::CloseTopOrAsk([this] { ConfirmationPopUp(); });
}

void BackBtnController::Reflect(eng::TypeBuilder<BackBtnController>& t) {
    t.Property("Confirmation", [](const BackBtnController& b) { return b.Confirmation; })
        .Method("ConfirmationPopUp", &BackBtnController::ConfirmationPopUp)
        .Method("YES", &BackBtnController::YES)
        .Method("NO", &BackBtnController::NO)
        .Method("BackButtonPress", &BackBtnController::BackButtonPress);
}

PLONK_REGISTER(BackBtnController)

}  // namespace game
