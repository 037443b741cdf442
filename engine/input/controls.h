// The gamepad and the keyboard for one frame, beside Input's pointer.
//
// Buttons and axes use SDL's game-controller layout and names ("a" is the
// south button, "b" the east one; "leftx", "lefty" with y down), keys SDL's
// key codes. Feeding works as in Input: the window (SDL events) or the
// script calls the setters, BeginFrame latches them. The east button and
// Escape also press Input's back key, so everything that listens for the
// back key hears the pad and the keyboard alike.
//
// The last device the player used (a pointer press, a key, a pad button or a
// stick pushed past half way) is kept for prompts that name the controls.
#pragma once

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keycode.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace eng {

enum class InputDevice { Pointer, Keyboard, Pad };

class Controls {
  public:
    // This frame's state.
    static bool ButtonDown(SDL_GameControllerButton b);  // went down this frame
    static bool Button(SDL_GameControllerButton b);      // is held
    static bool ButtonUp(SDL_GameControllerButton b);    // went up this frame
    static float Axis(SDL_GameControllerAxis a);         // -1..1 (triggers 0..1)
    // A stick as a vector, y down as SDL gives it, zero inside the dead zone.
    static Vec2 LeftStick();
    static Vec2 RightStick();
    static bool KeyDown(SDL_Keycode k);  // went down this frame (repeats do not count)
    static bool Key(SDL_Keycode k);      // is held
    static bool KeyUp(SDL_Keycode k);
    static bool ShiftHeld();
    // The held arrow keys and WASD as a direction, x right, y up.
    static Vec2 DirectionKeys();
    // The player's last device, and whether it changed this frame.
    static InputDevice LastDevice();

    // One press of a direction this frame from the D-pad, the arrow keys, a
    // left stick pushed over (once per push) or Tab / Shift+Tab (as right /
    // left): the moves of the focus among buttons. {0,0} when none; y down.
    static Vec2 NavigationStep();
    // A, Enter or Space went down this frame: press the focused button, or
    // let go of a pull.
    static bool SubmitDown();

    // Feeding, between two frames.
    static void SetButton(SDL_GameControllerButton b, bool down);
    static void SetAxis(SDL_GameControllerAxis a, float value);  // clamped to -1..1
    static void SetKey(SDL_Keycode k, bool down);
    // The pad in charge went away: every button and axis lets go.
    static void ReleasePad();
    static void NotePointer();  // a pointer press, for the last device
    static void BeginFrame();
    // Takes this frame's buttons and keys away from everything after the
    // caller (an ad covering the game); what is held stays held.
    static void Consume();
    static void Reset();

    // A short rumble of the pad in charge, strength 0..1, while the pad is
    // the last device used. The window sets the handler; every rumble is
    // counted (the dump shows the count).
    static void Rumble(float strength, float seconds);
    static void SetRumbleHandler(std::function<void(float strength, float seconds)> fn);
    static int RumbleCount();

    // Names as scripts write them: SDL's names ("a", "dpup", "leftshoulder",
    // "leftx", "lefttrigger"), also "south", "east", "west", "north" for the
    // face buttons; keys by SDL's key names ("Left", "Space", "Return",
    // "Left Shift", "W"), also "Enter", "Shift" and "Esc". Case is ignored.
    static std::optional<SDL_GameControllerButton> ButtonFromName(std::string_view name);
    static std::optional<SDL_GameControllerAxis> AxisFromName(std::string_view name);
    static std::optional<SDL_Keycode> KeyFromName(std::string_view name);
};

// How far a stick must lean before it counts (of full travel).
inline constexpr float kStickDeadZone = 0.2f;

}  // namespace eng

PLONK_ENUM_NAMES(eng::InputDevice, "pointer", "keyboard", "pad")
