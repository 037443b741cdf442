#include "engine/input/sdl_input.h"

#include <SDL2/SDL_touch.h>
#include <SDL2/SDL_video.h>

#include "engine/core/screen.h"
#include "engine/input/input.h"

namespace eng {
namespace {

bool quitRequested = false;
// The finger that drives the pointer while it is down; others are ignored.
bool fingerDown = false;
SDL_FingerID pointerFinger = 0;

// Mouse coordinates are in window units, which differ from the draw
// target's pixels on high-density displays.
Vec2 WindowToScreen(Uint32 windowId, int x, int y) {
    float sx = 1, sy = 1;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0 && Screen::width() > 0 && Screen::height() > 0) {
            sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
            sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
        }
    }
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

// Finger coordinates are normalised to 0..1 over the window.
Vec2 FingerToScreen(const SDL_TouchFingerEvent& f) {
    return {f.x * static_cast<float>(Screen::width()), f.y * static_cast<float>(Screen::height())};
}

}  // namespace

void FeedSdlEvent(const SDL_Event& e, const SdlEventHook& passOn) {
    switch (e.type) {
        case SDL_QUIT:
            quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            // The release of a drag that leaves the window unfocused never
            // comes; let go rather than stay pulled.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                fingerDown = false;
                Input::SetPointerDown(false);
            }
            if (passOn) passOn(e);
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                // A held key repeats; the back key counts once per press.
                if (!e.key.repeat) Input::PressBack();
            } else if (e.key.keysym.sym == SDLK_F11) {
                if (passOn && !e.key.repeat) passOn(e);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::SetPointerPosition(WindowToScreen(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Input::SetPointerPosition(WindowToScreen(e.button.windowID, e.button.x, e.button.y));
            Input::SetPointerDown(e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_FINGERDOWN:
            if (fingerDown) break;
            fingerDown = true;
            pointerFinger = e.tfinger.fingerId;
            Input::SetPointerPosition(FingerToScreen(e.tfinger));
            Input::SetPointerDown(true);
            break;
        case SDL_FINGERMOTION:
            if (fingerDown && e.tfinger.fingerId == pointerFinger)
                Input::SetPointerPosition(FingerToScreen(e.tfinger));
            break;
        case SDL_FINGERUP:
            if (!fingerDown || e.tfinger.fingerId != pointerFinger) break;
            fingerDown = false;
            Input::SetPointerPosition(FingerToScreen(e.tfinger));
            Input::SetPointerDown(false);
            break;
        default:
            break;
    }
}

void PollSdlEvents(const SdlEventHook& passOn) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) FeedSdlEvent(e, passOn);
}

bool SdlQuitRequested() {
    return quitRequested;
}
void ClearSdlQuit() {
    quitRequested = false;
}

void ResetSdlInput() {
    quitRequested = false;
    fingerDown = false;
    pointerFinger = 0;
}

}  // namespace eng
