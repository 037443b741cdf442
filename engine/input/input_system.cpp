#include "engine/input/input_system.h"

namespace eng {

void InputSystem::BeginFrame() {
    if (feed_) feed_();
    Input::BeginFrame();
}

}  // namespace eng
