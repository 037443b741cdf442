/*
 * Runs the feed before both latches, so its events count this frame.
 */
#include "engine/input/input_system.h"

#include "engine/input/controls.h"

namespace eng {

void InputSystem::BeginFrame() {
    if (feed_) feed_();
    Input::BeginFrame();
    Controls::BeginFrame();
}

}  // namespace eng
