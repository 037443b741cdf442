// Services the game asks of the device: open a web address, quit, and which
// platform runs. Text sharing (share.h) and remote configuration
// (remote_config.h) follow the same two forms, chosen here.
//
// Two forms. The desktop form opens addresses with the system browser
// (SDL_OpenURL, which starts the desktop's opener directly, never a shell).
// The recording form only records what would have been opened; tests and
// `--platform android` use it, so Android-only paths can be checked from a
// desktop run. Both forms record every request (OpenUrlRequests), for tests
// and --dump.
//
// Main thread only, like all game code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Platform {
  public:
    enum class Form { Desktop, Recording };

    struct UrlRequest {
        std::string url;
        bool accepted = false;  // false: refused, not an http(s) address
    };

    // Chooses the platform by its --platform name: "linux" uses the desktop
    // form, "android" the recording form. False (nothing changed) for any
    // other name.
    static bool Select(std::string_view name);
    static const std::string& Name();  // "linux" (default) or "android"
    static void SetForm(Form form);
    static Form form();

    // Opens an http:// or https:// address; anything else (file:, javascript:,
    // a bare word) is refused with a log line. Returns whether it was accepted.
    static bool OpenURL(std::string_view url);
    static bool IsWebAddress(std::string_view url);
    static const std::vector<UrlRequest>& OpenUrlRequests();

    // Out of sight (the window hidden or minimised, the page in a background
    // tab, a phone on its home screen): the game stands still until it is
    // shown again (the ad overlay suspends the world), and a pull in progress
    // then comes back unthrown (timesHidden changed since it began). Shown
    // again where a timed round was running (SetTimedRound), the game waits
    // for a tap to go on (waitingToGoOn, GoOn), so the round loses no second
    // the player did not see.
    static void SetHidden(bool hidden);
    static bool hidden();
    static int timesHidden();
    static void SetTimedRound(bool running);  // the game, while its clock runs
    static bool waitingToGoOn();
    static void GoOn();

    // Asks the app to quit; the app reads quitRequested() after the frame.
    static void Quit();
    static bool quitRequested();

    // Back to the start-up state: linux, desktop form, nothing recorded, no
    // remote values, sharing not connected.
    static void Reset();
};

}  // namespace eng
