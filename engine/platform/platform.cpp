#include "engine/platform/platform.h"

#include <SDL2/SDL.h>

#include <cctype>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/remote_config.h"
#include "engine/platform/share.h"

namespace eng {
namespace {

struct State {
    std::string name = "linux";
    Platform::Form form = Platform::Form::Desktop;
    std::vector<Platform::UrlRequest> requests;
    bool quit = false;
    bool hidden = false;
    int timesHidden = 0;
    bool timedRound = false;
    bool waiting = false;
};

}  // namespace

struct store::Platform : State {};
store::Platform& Services::platform() {
    return Made(own_.platform);
}

namespace {
State& S() {
    return Services::Current().platform();
}

// Only `text` is lowered, so `prefix` must be given in lower case. The cast is needed because
// tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

// Sets the form as well, so it overrides an earlier SetForm.
bool Platform::Select(std::string_view name) {
    if (name == "linux") {
        S().name = "linux";
        S().form = Form::Desktop;
        return true;
    }
    if (name == "android") {
        S().name = "android";
        S().form = Form::Recording;
        return true;
    }
    return false;
}

const std::string& Platform::Name() {
    return S().name;
}
void Platform::SetForm(Form form) {
    S().form = form;
}
Platform::Form Platform::form() {
    return S().form;
}

bool Platform::IsWebAddress(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    // Needs a host, and nothing an opener could read as a second argument.
    if (rest >= url.size() || url[rest] == '/') return false;
    // Refuses spaces and control characters. Without the cast, UTF-8 bytes from 0x80 up could
    // compare as negative and be refused too.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

bool Platform::OpenURL(std::string_view url) {
    const bool ok = IsWebAddress(url);
    S().requests.push_back({std::string(url), ok});
    if (!ok) {
        Log::Warn("PLATFORM", "refused to open '" + Log::Quote(url, 100) +
                                  "': only http:// and https:// addresses are opened");
        return false;
    }
    if (S().form == Form::Recording) {
        Log::Write("OpenURL " + std::string(url));
        return true;
    }
    std::string text(url);
    // A failure to open is only logged: the return value tells that the address was accepted, not
    // that a browser appeared.
    if (SDL_OpenURL(text.c_str()) != 0)
        Log::Warn("PLATFORM", "could not open '" + text + "': " + SDL_GetError());
    return true;
}

const std::vector<Platform::UrlRequest>& Platform::OpenUrlRequests() {
    return S().requests;
}

void Platform::SetHidden(bool hidden) {
    State& s = S();
    if (hidden == s.hidden) return;
    s.hidden = hidden;
    if (hidden) {
        ++s.timesHidden;
        s.waiting = s.waiting || s.timedRound;
    }
    Log::Write(hidden ? "App hidden" : "App shown");
}
bool Platform::hidden() {
    return S().hidden;
}
int Platform::timesHidden() {
    return S().timesHidden;
}
void Platform::SetTimedRound(bool running) {
    S().timedRound = running;
}
bool Platform::waitingToGoOn() {
    return S().waiting;
}
void Platform::GoOn() {
    S().waiting = false;
}

void Platform::Quit() {
    S().quit = true;
}
bool Platform::quitRequested() {
    return S().quit;
}

void Platform::Reset() {
    S() = State{};
    AndroidBridge::Reset();
    Share::Reset();
    RemoteConfig::Reset();
}

}  // namespace eng
