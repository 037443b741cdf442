#include "engine/input/input.h"

#include "engine/core/services.h"
#include "engine/input/controls.h"

namespace eng {
namespace {

// What was fed since the last BeginFrame, and what that frame latched.
struct Fed {
    bool held = false;      // the pointer's physical state right now
    bool wentDown = false;  // at least one press since the last latch
    bool wentUp = false;    // at least one release since the last latch
    bool back = false;
    Vec2 position;
};
struct Latched {
    bool down = false;
    bool held = false;
    bool up = false;
    bool back = false;
    Vec2 position;
};

}  // namespace

struct store::Input {
    Fed fed;
    Latched frame;
};
store::Input& Services::input() {
    return Made(own_.input);
}

namespace {
store::Input& S() {
    return Services::Current().input();
}
}  // namespace

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && S().frame.down;
}
bool Input::GetMouseButton(int button) {
    return button == 0 && S().frame.held;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && S().frame.up;
}
Vec2 Input::mousePosition() {
    return S().frame.position;
}
bool Input::GetBackKeyDown() {
    return S().frame.back;
}

void Input::SetPointerPosition(Vec2 screen) {
    S().fed.position = screen;
}

void Input::SetPointerDown(bool down) {
    // Repeats of the same state (a second press without a release) are not
    // new edges.
    Fed& fed = S().fed;
    if (down == fed.held) return;
    fed.held = down;
    if (down) {
        fed.wentDown = true;
        Controls::NotePointer();
    } else {
        fed.wentUp = true;
    }
}

void Input::PressBack() {
    S().fed.back = true;
}

void Input::BeginFrame() {
    auto& [fed, frame] = S();
    frame.down = fed.wentDown;
    frame.up = fed.wentUp;
    frame.held = fed.held;
    frame.back = fed.back;
    frame.position = fed.position;
    fed.wentDown = fed.wentUp = fed.back = false;
}

void Input::Consume() {
    Latched& frame = S().frame;
    frame.down = frame.held = frame.up = frame.back = false;
}

void Input::Reset() {
    S() = {};
}

}  // namespace eng
