// Plays script commands (app/script.h) against a live world, between frames.
// The runner acts at once (input, clock, preferences, clicks, checks) and
// tells its caller how many frames the command asks for; running them is the
// caller's business, so the runner can be driven against any world.
//
//   app::ScriptRunner runner(world, script, std::cerr);
//   for (const auto& c : script.commands) {
//       auto step = runner.Run(c);
//       if (!step.ok) return kExitExpectFailed;   // the message is on err
//       for (long long i = 0; i < step.frames; ++i) world.Frame(app::kFixedFrameTime);
//   }
//
// Main thread only, like the world it acts on.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/script.h"
#include "engine/core/world.h"

namespace app {

// The frame time of headless runs, and the time a script's `wait` counts in.
inline constexpr double kFixedFrameTime = 1.0 / 60.0;

// Commands that set the stage (preferences, the clock, the services'
// behaviour): given before anything else, they run before the first scene wakes.
bool IsSetupCommand(const Command& c);

// A real click on the object's button (the nearest at or above it, as the
// pointer would reach): listeners and persistent calls. A button that is not
// interactable does nothing. False with a reason when there is no button.
bool ClickButton(eng::Object& o, std::string& why);

// Whether `found OP value` holds; `why` is set when the two cannot be
// compared. Numbers compare with a small relative tolerance; words "true" and
// "false" against booleans; lists and the like by their JSON text.
bool Compare(const nlohmann::json& found, CompareOp op, const ScriptValue& value, std::string& why);

// The label text of an object: the first component with a registry field
// named "text".
std::optional<std::string> LabelText(const eng::Object& o);

class ScriptRunner {
  public:
    struct Step {
        bool ok = true;        // false: the script fails at this command
        long long frames = 0;  // frames to run before the next command
    };

    // `script` names the lines in messages; failures are written to `err`.
    ScriptRunner(eng::World& world, const Script& script, std::ostream& err);

    Step Run(const Command& c);

  private:
    bool Fail(const Command& c, const std::string& what);
    bool WorldToTarget(const Command& c, eng::Vec2& out);
    bool Click(const Command& c, Step& step);
    bool Call(const Command& c);
    bool Pref(const Command& c);
    bool Screenshot(const Command& c);
    bool DrawMap(const Command& c);
    bool ExpectField(const Command& c);
    bool ExpectObject(const Command& c);
    bool ExpectText(const Command& c);
    bool ExpectFocus(const Command& c);
    bool ExpectPref(const Command& c);

    eng::World& world_;
    const Script& script_;
    std::ostream& err_;
};

}  // namespace app
