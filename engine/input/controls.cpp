/*
 * Turns pad and keyboard changes fed between frames into a state that holds still for one frame.
 * The setters write to a Fed record; BeginFrame copies it into a Latched one, clears the edges it
 * took and picks the last device; the button, key and stick queries read that latched copy. A
 * change is therefore seen only after the next BeginFrame. Rumble takes the opposite way, out
 * through a handler installed by SetRumbleHandler.
 */
#include "engine/input/controls.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

#include <SDL2/SDL_keyboard.h>

#include "engine/core/services.h"
#include "engine/input/input.h"

namespace eng {
namespace {

constexpr int kButtons = SDL_CONTROLLER_BUTTON_MAX;
constexpr int kAxes = SDL_CONTROLLER_AXIS_MAX;
// A stick steps the focus when it leans past kStickStep and must come back
// under kStickRearm before it steps again.
constexpr float kStickStep = 0.5f;
constexpr float kStickRearm = 0.3f;

struct Edges {
    bool held = false, down = false, up = false;
};

struct Fed {
    std::array<Edges, kButtons> buttons{};
    std::array<float, kAxes> axes{};
    std::map<SDL_Keycode, Edges> keys;
    bool pointer = false;   // a pointer press since the last latch
    bool padUsed = false;   // a button or a leaning stick since the last latch
    bool keysUsed = false;  // a key since the last latch
};

struct Latched {
    std::array<Edges, kButtons> buttons{};
    std::array<float, kAxes> axes{};
    std::map<SDL_Keycode, Edges> keys;
    InputDevice device = InputDevice::Pointer;
    Vec2 stickStep;
    bool stickArmedX = true, stickArmedY = true;
};

struct Rumbles {
    std::function<void(float, float)> handler;
    int count = 0;
};

}  // namespace

struct store::Controls {
    Fed fed;
    Latched frame;
    Rumbles rumbles;
};
store::Controls& Services::controls() {
    return Made(own_.controls);
}

namespace {
// Looked up on every call, so the state used is that of whichever Services is current at that
// moment.
store::Controls& S() {
    return Services::Current().controls();
}

// A repeated state adds no edge. A press and release fed between two latches leave down and up
// both set with held false, so a quick tap is not lost.
void Press(Edges& e, bool down) {
    if (down == e.held) return;
    e.held = down;
    (down ? e.down : e.up) = true;
}

// Hands the edges over once but leaves held in place: a button kept down stays held in later
// frames without a second down.
Edges Take(Edges& e) {
    Edges out = e;
    e.down = e.up = false;
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char.
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

Vec2 Stick(SDL_GameControllerAxis x, SDL_GameControllerAxis y) {
    Latched& frame = S().frame;
    Vec2 v{frame.axes[x], frame.axes[y]};
    // The dead zone is a circle, not a limit per axis: (0.15, 0.15) has length 0.21 and passes,
    // (0.15, 0) becomes zero. Values outside it are not rescaled, so the output jumps from 0 to
    // about 0.2.
    return v.Length() < kStickDeadZone ? Vec2{} : v;
}

// One step per lean of the stick along an axis.
float StickStep(float value, bool& armed) {
    // Readings of 0.6, 0.4, 0.6, 0.2, 0.6 on successive frames return 1, 0, 0, 0, 1: only the 0.2
    // rearms. The gap between the two thresholds keeps a jittering stick from stepping repeatedly.
    if (std::fabs(value) < kStickRearm) armed = true;
    if (!armed || std::fabs(value) < kStickStep) return 0;
    armed = false;
    return value > 0 ? 1.0f : -1.0f;
}

}  // namespace

bool Controls::ButtonDown(SDL_GameControllerButton b) {
    // The range check comes first because SDL's invalid button is -1, which must not index the
    // array.
    return b >= 0 && b < kButtons && S().frame.buttons[b].down;
}
bool Controls::Button(SDL_GameControllerButton b) {
    return b >= 0 && b < kButtons && S().frame.buttons[b].held;
}
bool Controls::ButtonUp(SDL_GameControllerButton b) {
    return b >= 0 && b < kButtons && S().frame.buttons[b].up;
}
float Controls::Axis(SDL_GameControllerAxis a) {
    return a >= 0 && a < kAxes ? S().frame.axes[a] : 0.0f;
}
Vec2 Controls::LeftStick() {
    return Stick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
}
Vec2 Controls::RightStick() {
    return Stick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
}

bool Controls::KeyDown(SDL_Keycode k) {
    Latched& frame = S().frame;
    // Uses find, not [], so that asking about a key never adds an entry for it.
    auto it = frame.keys.find(k);
    return it != frame.keys.end() && it->second.down;
}
bool Controls::Key(SDL_Keycode k) {
    Latched& frame = S().frame;
    auto it = frame.keys.find(k);
    return it != frame.keys.end() && it->second.held;
}
bool Controls::KeyUp(SDL_Keycode k) {
    Latched& frame = S().frame;
    auto it = frame.keys.find(k);
    return it != frame.keys.end() && it->second.up;
}
bool Controls::ShiftHeld() {
    return Key(SDLK_LSHIFT) || Key(SDLK_RSHIFT);
}

// Opposite keys cancel to 0, and a diagonal gives (1, 1), which is longer than 1.
Vec2 Controls::DirectionKeys() {
    Vec2 d;
    if (Key(SDLK_LEFT) || Key(SDLK_a)) d.x -= 1;
    if (Key(SDLK_RIGHT) || Key(SDLK_d)) d.x += 1;
    if (Key(SDLK_DOWN) || Key(SDLK_s)) d.y -= 1;
    if (Key(SDLK_UP) || Key(SDLK_w)) d.y += 1;
    return d;
}

InputDevice Controls::LastDevice() {
    return S().frame.device;
}

Vec2 Controls::NavigationStep() {
    Vec2 d;
    if (ButtonDown(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || KeyDown(SDLK_LEFT)) d.x -= 1;
    if (ButtonDown(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || KeyDown(SDLK_RIGHT)) d.x += 1;
    if (ButtonDown(SDL_CONTROLLER_BUTTON_DPAD_UP) || KeyDown(SDLK_UP)) d.y -= 1;
    if (ButtonDown(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || KeyDown(SDLK_DOWN)) d.y += 1;
    // The stick counts only when the buttons and keys give no step, so the two sources never add
    // up to 2.
    if (d.x == 0 && d.y == 0) d = S().frame.stickStep;
    return d;
}

bool Controls::SubmitDown() {
    return ButtonDown(SDL_CONTROLLER_BUTTON_A) || KeyDown(SDLK_RETURN) || KeyDown(SDLK_KP_ENTER) ||
           KeyDown(SDLK_SPACE);
}

void Controls::SetButton(SDL_GameControllerButton b, bool down) {
    Fed& fed = S().fed;
    if (b < 0 || b >= kButtons) return;
    // Must run before Press, which updates held; afterwards a new press could not be told from a
    // repeat.
    if (down && !fed.buttons[b].held) {
        fed.padUsed = true;
        if (b == SDL_CONTROLLER_BUTTON_B) Input::PressBack();
    }
    Press(fed.buttons[b], down);
}

void Controls::SetAxis(SDL_GameControllerAxis a, float value) {
    Fed& fed = S().fed;
    // NaN is turned away here because std::clamp would let it through.
    if (a < 0 || a >= kAxes || std::isnan(value)) return;
    value = std::clamp(value, -1.0f, 1.0f);
    if (std::fabs(value) > 0.5f) fed.padUsed = true;
    fed.axes[a] = value;
}

void Controls::SetKey(SDL_Keycode k, bool down) {
    Fed& fed = S().fed;
    // This adds an entry even for the release of a key that was never down; BeginFrame drops it
    // again.
    Edges& e = fed.keys[k];
    if (down && !e.held) {
        fed.keysUsed = true;
        if (k == SDLK_ESCAPE) Input::PressBack();
    }
    Press(e, down);
}

void Controls::ReleasePad() {
    Fed& fed = S().fed;
    // Going through Press gives each button that was held an up edge in the next frame.
    for (int b = 0; b < kButtons; ++b) Press(fed.buttons[b], false);
    fed.axes.fill(0);
}

void Controls::NotePointer() {
    S().fed.pointer = true;
}

void Controls::BeginFrame() {
    Fed& fed = S().fed;
    Latched& frame = S().frame;
    for (int b = 0; b < kButtons; ++b) frame.buttons[b] = Take(fed.buttons[b]);
    frame.axes = fed.axes;
    frame.keys.clear();
    for (auto& [k, e] : fed.keys)
        if (e.held || e.down || e.up) frame.keys[k] = Take(e);
    // Runs after the edges are taken, so a key tapped between two frames is still reported once.
    // Only held keys stay, which keeps the map small.
    std::erase_if(fed.keys, [](const auto& kv) { return !kv.second.held; });
    // A pointer press wins a tie: it is the most deliberate of the three.
    if (fed.pointer)
        frame.device = InputDevice::Pointer;
    else if (fed.padUsed)
        frame.device = InputDevice::Pad;
    else if (fed.keysUsed)
        frame.device = InputDevice::Keyboard;
    fed.pointer = fed.padUsed = fed.keysUsed = false;
    // Reads the axes latched above. The armed flags carry over from frame to frame, so this must
    // run once per latch.
    frame.stickStep = {StickStep(frame.axes[SDL_CONTROLLER_AXIS_LEFTX], frame.stickArmedX),
                       StickStep(frame.axes[SDL_CONTROLLER_AXIS_LEFTY], frame.stickArmedY)};
}

void Controls::Consume() {
    Latched& frame = S().frame;
    for (auto& e : frame.buttons) e.down = e.up = false;
    for (auto& [k, e] : frame.keys) e.down = e.up = false;
    // The armed flags are left alone, so a stick still leaning does not step again in the next
    // frame.
    frame.stickStep = {};
}

void Controls::Reset() {
    // The rumble handler survives a reset; only the count starts over.
    S().fed = {};
    S().frame = {};
    S().rumbles.count = 0;
}

void Controls::Rumble(float strength, float seconds) {
    Rumbles& rumbles = S().rumbles;
    // A player on the mouse or the keyboard does not hold the pad.
    if (S().frame.device != InputDevice::Pad) return;
    // Counted before the handler is checked, so the count also works with no handler installed.
    ++rumbles.count;
    if (rumbles.handler) rumbles.handler(std::clamp(strength, 0.0f, 1.0f), seconds);
}

void Controls::SetRumbleHandler(std::function<void(float, float)> fn) {
    S().rumbles.handler = std::move(fn);
}

int Controls::RumbleCount() {
    return S().rumbles.count;
}

std::optional<SDL_GameControllerButton> Controls::ButtonFromName(std::string_view name) {
    std::string n = Lower(name);
    if (n == "south") n = "a";
    if (n == "east") n = "b";
    if (n == "west") n = "x";
    if (n == "north") n = "y";
    SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(n.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return std::nullopt;
    return b;
}

std::optional<SDL_GameControllerAxis> Controls::AxisFromName(std::string_view name) {
    std::string n = Lower(name);
    SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(n.c_str());
    if (a == SDL_CONTROLLER_AXIS_INVALID) return std::nullopt;
    return a;
}

std::optional<SDL_Keycode> Controls::KeyFromName(std::string_view name) {
    std::string n = Lower(name);
    // SDL names the left and right modifiers separately, so the short forms settle on the left
    // one.
    if (n == "enter") n = "return";
    if (n == "shift") n = "left shift";
    if (n == "ctrl") n = "left ctrl";
    if (n == "esc") n = "escape";
    SDL_Keycode k = SDL_GetKeyFromName(n.c_str());
    if (k == SDLK_UNKNOWN) return std::nullopt;
    return k;
}

}  // namespace eng
