// The main menu's component. The menu scene itself comes later; until a menu
// fills this slot, the calls that go through it do nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class MenuHandler : public eng::Component {
    PLONK_COMPONENT(MenuHandler)
  public:
    static eng::Slot<MenuHandler> Instance;

    // The app's quit question.
    void ConfirmationPopUp();
    // Closes the top panel without looking at its name.
    void BackButtonPress();

    void Awake() override;
    static void Reflect(eng::TypeBuilder<MenuHandler>& t);
};

}  // namespace game
