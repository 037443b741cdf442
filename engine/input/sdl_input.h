// The window's input: turns SDL events into Input's pointer and back key,
// and Controls' keys and gamepad.
//
// The pointer is the left mouse button or the first finger on a touch
// screen; the mouse events SDL makes up from touches are ignored, so a tap
// counts once. Escape and the Android back button (SDLK_AC_BACK) are the back
// key. Window events and F11 are not input: they go to the pass-on hook, so
// the renderer can track the size and toggle fullscreen. SDL_QUIT raises the
// quit flag, which the app reads after each frame.
//
// Game controllers come and go with SDL's device events (the pads present
// at the start arrive the same way); they are opened through SDL's
// game-controller interface, so any pad in the mapping database that SDL
// carries (or in SDL_GAMECONTROLLERCONFIG, or a `gamecontrollerdb.txt` whose
// text is given to AddPadMappings) reads with the same names. Several may be plugged in:
// the first one opened is in charge and the others are ignored until it
// goes; rumble goes to the pad in charge.
//
// Called on the main thread, once per frame, by InputSystem's feed
// (window runs only; headless runs feed Input from the script).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <SDL2/SDL_events.h>

namespace eng {

using SdlEventHook = std::function<void(const SDL_Event&)>;

// Drains SDL's event queue through FeedSdlEvent.
void PollSdlEvents(const SdlEventHook& passOn = {});
// Handles one event (PollSdlEvents' step; tests push events through it).
void FeedSdlEvent(const SDL_Event& e, const SdlEventHook& passOn = {});

// Starts SDL's game-controller subsystem and routes Controls' rumble to the
// pad in charge; false, with SDL's reason, when it cannot start. StopPads
// closes every pad and ends the subsystem.
bool StartPads(std::string* why = nullptr);
void StopPads();
// The most mappings AddPadMappings takes. SDL looks each new mapping up
// among those it holds, so a database costs time by the square of its
// length; SDL's community database has some 2,000 lines for every system.
inline constexpr int kMaxPadMappings = 5000;
// Adds mappings in SDL's database format from text in memory (the caller
// reads the file, so that a FIFO or a huge file is turned away before SDL
// sees it). Returns the count added, or -1 with SDL's reason in `note`.
// Mappings past the first kMaxPadMappings are left out, and `note` says how
// many; it is empty when all went well.
int AddPadMappings(std::string_view text, std::string* note = nullptr);
// The joystick instance of the pad in charge, -1 when there is none.
int PadInCharge();
int OpenPadCount();

// Whether SDL_QUIT has been seen since the last ClearSdlQuit.
bool SdlQuitRequested();
void ClearSdlQuit();
// Forgets the quit flag and the finger being tracked (tests, a new window).
void ResetSdlInput();

}  // namespace eng
