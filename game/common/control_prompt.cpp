/*
 * Swaps a label's text to suit the input device used last. Start settles the pointer wording and
 * shows the first prompt; after that Update calls Show again only when the device differs from
 * shown_.
 */
#include "game/common/control_prompt.h"

#include "engine/core/object.h"
#include "engine/input/controls.h"
#include "engine/ui/graphic.h"
#include "game/common/assist.h"

namespace game {

void ControlPrompt::Start() {
    // Must come before Show, which may overwrite the label text borrowed here.
    if (pointer.empty())
        if (auto* label = GetComponent<eng::Text>()) pointer = label->text;
    Show();
}

void ControlPrompt::Update() {
    // Nothing to do until the player switches device.
    if (eng::Controls::LastDevice() != shown_) Show();
}

void ControlPrompt::Show() {
    // Recorded ahead of the early returns, so a missing or rewritten label is not tried again
    // every frame.
    shown_ = eng::Controls::LastDevice();
    auto* label = GetComponent<eng::Text>();
    if (!label) return;
    const std::string* words = &pointer;
    switch (shown_) {
        case eng::InputDevice::Keyboard:
            words = &keyboard;
            break;
        case eng::InputDevice::Pad:
            words = &pad;
            break;
        case eng::InputDevice::Pointer:
            if (!tap.empty() && TapToPull()) words = &tap;
            break;
    }
    // Once the game has written something else on the label, it is not a
    // prompt any more.
    if (label->text != pointer && label->text != keyboard && label->text != pad &&
        (tap.empty() || label->text != tap))
        return;
    // Leaves the label untouched when it already reads right, as when two devices share the same
    // words.
    if (label->text != *words) label->text = *words;
}

void ControlPrompt::Reflect(eng::TypeBuilder<ControlPrompt>& t) {
    t.Field("pointer", &ControlPrompt::pointer)
        .Field("tap", &ControlPrompt::tap)
        .Field("keyboard", &ControlPrompt::keyboard)
        .Field("pad", &ControlPrompt::pad);
}

PLONK_REGISTER(ControlPrompt)

}  // namespace game
