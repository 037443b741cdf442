/*
 * Keeps the connected flag and the shared texts in the current Services instance, so every call
 * here acts on whichever instance is current.
 */
#include "engine/platform/share.h"

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/platform.h"

namespace eng {
namespace {

struct State {
    bool connected = false;
    std::vector<std::string> texts;
};

}  // namespace

struct store::Share : State {};
store::Share& Services::share() {
    return Made(own_.share);
}

namespace {
State& S() {
    return Services::Current().share();
}

}  // namespace

bool Share::Connect() {
    if (S().connected) return false;
    S().connected = true;
    return true;
}

bool Share::connected() {
    return S().connected;
}

void Share::ShareText(std::string_view text) {
    // Recorded before the form is checked, so both paths below leave the text in SharedTexts.
    S().texts.emplace_back(text);
    if (Platform::form() == Platform::Form::Recording) {
        Log::Write("ShareText " + std::string(text));
        return;
    }
    Log::Warn("PLATFORM", "this desktop has no share sheet; the text was not shared");
}

const std::vector<std::string>& Share::SharedTexts() {
    return S().texts;
}

void Share::Reset() {
    // A fresh State clears the flag and the texts together, so the next Connect returns true
    // again.
    S() = State{};
}

}  // namespace eng
