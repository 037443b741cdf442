// A label that names the controls of the device the player used last: the
// pointer's words (the label's own text when `pointer` is empty), the
// keyboard's or the gamepad's. It follows a switch of device at once, and
// the pointer's words for a pull by taps when TapToPull is on.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/input/controls.h"

namespace game {

class ControlPrompt : public eng::Component {
    PLONK_COMPONENT(ControlPrompt)
  public:
    std::string pointer;
    std::string tap;  // the pointer's words with TapToPull (pointer's when empty)
    std::string keyboard = "Arrows to pull, Space to throw";
    std::string pad = "Pull with the stick, press A";

    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<ControlPrompt>& t);

  private:
    void Show();
    eng::InputDevice shown_ = eng::InputDevice::Pointer;  // the device last shown
};

}  // namespace game
