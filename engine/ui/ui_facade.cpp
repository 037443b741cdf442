// The interface queries of the current world, for game code that has no
// world at hand. The interface system itself uses its own world.
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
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

}  // namespace eng
