#include "game/menu/menu_handler.h"

#include "engine/core/world.h"
#include "game/menu/sound_manager.h"
#include "game/menu/stack_manager.h"

namespace game {

eng::Slot<MenuHandler> MenuHandler::Instance;

void MenuHandler::Awake() {
    Instance.FillIfEmpty(this);
}

void MenuHandler::ConfirmationPopUp() {}

void MenuHandler::BackButtonPress() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayUIClickSound();
    if (StackManager* stack = StackManager::Instance.get(); stack && stack->Count() > 0)
        eng::Destroy(stack->Pop().get());
}

void MenuHandler::Reflect(eng::TypeBuilder<MenuHandler>& t) {
    t.Method("ConfirmationPopUp", &MenuHandler::ConfirmationPopUp)
        .Method("BackButtonPress", &MenuHandler::BackButtonPress);
}

PLONK_REGISTER(MenuHandler)

}  // namespace game
