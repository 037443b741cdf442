// The interface queries of the current world (the pointer's target, the
// focused button), for game code that has no world at hand. The interface
// and focus systems themselves use their own world.
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/ui_system.h"

namespace eng {

std::vector<Canvas*> UiSystem::CanvasesFrontToBack() {
    World* w = World::Current();
    return w ? CanvasesFrontToBack(*w) : std::vector<Canvas*>{};
}

Graphic* UiSystem::Raycast(Vec2 screen) {
    World* w = World::Current();
    return w ? Raycast(*w, screen) : nullptr;
}

bool UiSystem::IsPointerOverUi() {
    return Raycast(Input::mousePosition()) != nullptr;
}

Button* FocusSystem::Focused() {
    World* w = World::Current();
    FocusSystem* f = w ? w->FindSystem<FocusSystem>() : nullptr;
    return f && !f->yielded_ ? f->focused_.get() : nullptr;
}

void FocusSystem::Yield() {
    World* w = World::Current();
    if (FocusSystem* f = w ? w->FindSystem<FocusSystem>() : nullptr) f->yieldNext_ = true;
}

}  // namespace eng
