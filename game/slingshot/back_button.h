// The in-game quit confirmation of both play scenes, and their on-screen
// back button. It fills the panel stack's play-scene quit question when it
// wakes; while the question is open the scene's slingshot is off.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class BackBtnController : public eng::Component {
    PLONK_COMPONENT(BackBtnController)
  public:
    static eng::Slot<BackBtnController> Instance;

    void ConfirmationPopUp();
    void YES();
    void NO();
    // For the play scenes' on-screen back button: closes the top panel
    // whatever its name, else asks to quit.
    void BackButtonPress();
    // Whether the quit question is open (it covers play, as a panel does).
    bool QuestionOpen() const { return static_cast<bool>(Confirmation); }
    // A panel opens over the question: it goes, leaving the slingshot to
    // whoever opened the panel (StackManager::CloseQuitQuestion).
    void CloseQuestion();
    void ReportQuestion(bool& open) { open = open || QuestionOpen(); }

    void Awake() override;
    static void Reflect(eng::TypeBuilder<BackBtnController>& t);

  private:
    void SetSlingshotEnabled(bool enabled);
    eng::Handle<eng::Object> Confirmation;
};

}  // namespace game
