/*
 * Translates SDL events into calls on the setters of Input and Controls, and owns the open game
 * controllers. PollSdlEvents drains the queue into FeedSdlEvent, which dispatches on the event
 * type; device events reach OpenPad and ClosePad, which keep the pad list that InCharge, the
 * rumble handler and PadInCharge consult. The quit flag, the tracked finger and the pads are
 * file-level state shared by these functions without a lock. What is fed becomes visible to game
 * code only once Input and Controls latch it in BeginFrame.
 */
#include "engine/input/sdl_input.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_touch.h>
#include <SDL2/SDL_video.h>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/input/controls.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"

namespace eng {
namespace {

bool quitRequested = false;
// The finger that drives the pointer while it is down; others are ignored.
bool fingerDown = false;
// Means something only while fingerDown is true; the flag, not a special id, says whether a finger
// is tracked.
SDL_FingerID pointerFinger = 0;

// Open pads in the order they arrived; the first is in charge.
struct Pad {
    SDL_JoystickID id = -1;
    // Owned by this list: ClosePad or StopPads closes it.
    SDL_GameController* controller = nullptr;
};
// Holds each instance id at most once, since OpenPad turns duplicates away.
std::vector<Pad> pads;
bool padsStarted = false;

bool InCharge(SDL_JoystickID id) {
    return !pads.empty() && pads.front().id == id;
}

void OpenPad(int deviceIndex) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        Log::Warn("INPUT", std::string("cannot open a game controller: ") + SDL_GetError());
        return;
    }
    // The device index can shift as pads come and go, while the instance id stays with a pad as
    // long as it is connected. Later events carry the instance id, so that is what gets stored.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    for (const Pad& p : pads)
        if (p.id == id) {
            // SDL counts opens of one controller, so this close only gives back the extra open
            // above; the listed entry keeps working.
            SDL_GameControllerClose(gc);  // the same pad announced twice
            return;
        }
    pads.push_back({id, gc});
    const char* name = SDL_GameControllerName(gc);
    Log::Write(std::string("Game controller ") + (pads.size() == 1 ? "in charge" : "added") + ": " +
               (name ? name : "unnamed"));
}

// An id that is not in the list, such as a pad that failed to open, falls through the loop without
// effect.
void ClosePad(SDL_JoystickID id) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        if (it->id != id) continue;
        // The next pad takes over with nothing held.
        if (it == pads.begin()) Controls::ReleasePad();
        SDL_GameControllerClose(it->controller);
        pads.erase(it);
        Log::Write("Game controller removed");
        return;
    }
}

float AxisValue(Sint16 v) {
    // The two halves are divided separately because Sint16 reaches further down than up: -32768
    // gives exactly -1 and 32767 exactly 1, with 0 staying 0.
    return v < 0 ? static_cast<float>(v) / 32768.0f : static_cast<float>(v) / 32767.0f;
}

// Mouse coordinates are in window units, which differ from the draw
// target's pixels on high-density displays.
Vec2 WindowToScreen(Uint32 windowId, int x, int y) {
    // The scale stays 1 when the window is gone or a size is still zero, which also avoids
    // dividing by zero. Otherwise an 800 wide window on a 1600 wide draw target gives sx = 2, so x
    // = 100 becomes 200.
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
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Forgetting the finger makes its later motion and lift events fall through,
                    // so only a new touch moves the pointer again.
                    fingerDown = false;
                    Input::SetPointerDown(false);
                    break;
                // Out of sight (minimised, or the page's tab in the
                // background): the game stands still and a pull comes back.
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    fingerDown = false;
                    Input::SetPointerDown(false);
                    Platform::SetHidden(true);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Platform::SetHidden(false);
                    break;
                default:
                    break;
            }
            // Window events reach the hook after the handling above, including the kinds ignored
            // here. An empty std::function throws when called, hence the test.
            if (passOn) passOn(e);
            break;
        case SDL_KEYDOWN:
            // A held key repeats; every key counts once per press.
            if (e.key.repeat) break;
            // The Android back key goes straight to Input and is never recorded as a held key in
            // Controls.
            if (e.key.keysym.sym == SDLK_AC_BACK) {
                Input::PressBack();
            } else if (e.key.keysym.sym == SDLK_F11) {
                if (passOn) passOn(e);
            } else {
                Controls::SetKey(e.key.keysym.sym, true);  // Escape presses the back key
            }
            break;
        case SDL_KEYUP:
            Controls::SetKey(e.key.keysym.sym, false);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is a device index, but for a removed one it is the
            // instance id, matching what OpenPad and ClosePad expect.
            OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ClosePad(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (InCharge(e.cbutton.which))
                Controls::SetButton(static_cast<SDL_GameControllerButton>(e.cbutton.button),
                                    e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (InCharge(e.caxis.which))
                Controls::SetAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis),
                                  AxisValue(e.caxis.value));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::SetPointerPosition(WindowToScreen(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Input keeps one position per frame, so a press and a release fed between two latches
            // both report the later position.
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

bool StartPads(std::string* why) {
    // SDL counts subsystem starts, so starting once here pairs with the single quit in StopPads.
    if (padsStarted) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    padsStarted = true;
    // Captures nothing and looks up the front pad at each call, so rumble follows when another pad
    // takes over.
    Controls::SetRumbleHandler([](float strength, float seconds) {
        if (pads.empty()) return;
        // Relies on strength being within 0..1 to fit 16 bits: 0.5 gives 32767 after truncation, 1
        // gives 65535. The duration is passed in milliseconds.
        auto level = static_cast<Uint16>(strength * 65535.0f);
        // Pads without motors answer with an error, which is fine.
        SDL_GameControllerRumble(pads.front().controller, level, level,
                                 static_cast<Uint32>(seconds * 1000.0f));
    });
    return true;
}

void StopPads() {
    // Controllers must be closed before the subsystem that owns them ends.
    for (const Pad& p : pads) SDL_GameControllerClose(p.controller);
    pads.clear();
    Controls::SetRumbleHandler({});
    if (padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsStarted = false;
}

int AddPadMappings(std::string_view text, std::string* note) {
    if (note) note->clear();
    // Count mappings the way SDL reads them: one a line, '#' lines and blank
    // ones skipped; keep the text up to the end of the last one taken.
    std::size_t keep = text.size();
    int mappings = 0, leftOut = 0;
    for (std::size_t at = 0; at < text.size();) {
        // A last line without a newline makes find return npos, which min turns into the text's
        // end; `at` then passes the size and the loop stops.
        std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        // Counting '\r' as blank keeps empty lines of a CRLF file from being taken for mappings.
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos && line[first] != '#') {
            // Only the first mapping over the limit sets the cut. With 5002 mappings, `keep` is
            // the start of the 5001st and leftOut ends at 2.
            if (mappings < kMaxPadMappings)
                ++mappings;
            else if (leftOut++ == 0)
                keep = at;
        }
        at = end + 1;
    }
    if (keep > static_cast<std::size_t>(INT_MAX)) keep = INT_MAX;  // SDL counts in int
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(keep));
    if (!rw) {
        if (note) *note = SDL_GetError();
        return -1;
    }
    // The 1 tells SDL to free `rw` itself, on failure too, so no path here closes it. The count
    // can be lower than `mappings`, because SDL skips entries for other platforms and does not
    // count updates of known ones.
    int added = SDL_GameControllerAddMappingsFromRW(rw, 1);
    if (added < 0) {
        if (note) *note = SDL_GetError();
        return -1;
    }
    if (leftOut > 0 && note)
        *note = "only the first " + std::to_string(kMaxPadMappings) + " mappings are read, " +
                std::to_string(leftOut) + " more left out";
    return added;
}

int PadInCharge() {
    return pads.empty() ? -1 : pads.front().id;
}

int OpenPadCount() {
    return static_cast<int>(pads.size());
}

bool SdlQuitRequested() {
    return quitRequested;
}
void ClearSdlQuit() {
    quitRequested = false;
}

// Also closes the pads and drops the rumble handler, so StartPads must run again before pads are
// heard.
void ResetSdlInput() {
    StopPads();
    quitRequested = false;
    fingerDown = false;
    pointerFinger = 0;
}

}  // namespace eng
