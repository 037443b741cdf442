// The window's input: turns SDL events into Input's pointer and back key.
//
// The pointer is the left mouse button or the first finger on a touch
// screen; the mouse events SDL makes up from touches are ignored, so a tap
// counts once. Escape and the Android back button (SDLK_AC_BACK) are the back
// key. Window events and F11 are not input: they go to the pass-on hook, so
// the renderer can track the size and toggle fullscreen. SDL_QUIT raises the
// quit flag, which the app reads after each frame.
//
// Called on the main thread, once per frame, by InputSystem's feed
// (window runs only; headless runs feed Input from the script).
#pragma once

#include <functional>

#include <SDL2/SDL_events.h>

namespace eng {

using SdlEventHook = std::function<void(const SDL_Event&)>;

// Drains SDL's event queue through FeedSdlEvent.
void PollSdlEvents(const SdlEventHook& passOn = {});
// Handles one event (PollSdlEvents' step; tests push events through it).
void FeedSdlEvent(const SDL_Event& e, const SdlEventHook& passOn = {});

// Whether SDL_QUIT has been seen since the last ClearSdlQuit.
bool SdlQuitRequested();
void ClearSdlQuit();
// Forgets the quit flag and the finger being tracked (tests, a new window).
void ResetSdlInput();

}  // namespace eng
