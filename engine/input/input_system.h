// Latches input at the very start of each frame. The app adds this system
// before any other, so every component sees the same input for the whole
// frame.
#pragma once

#include <functional>
#include <utility>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace eng {

class InputSystem : public System {
  public:
    // `feed` runs first in every BeginFrame and hands the pending events to
    // Input's setters: the window passes its SDL pump (PollSdlEvents), the
    // script player its next commands. Empty: whatever was fed directly.
    explicit InputSystem(std::function<void()> feed = {}) : feed_(std::move(feed)) {}

    void BeginFrame() override;

  private:
    std::function<void()> feed_;
};

}  // namespace eng
