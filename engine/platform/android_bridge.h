// The way to the Android runtime: Java objects made, read and called by
// class and member name, the way the engine's Java bridge does it on a
// phone. This build has no Java runtime: the bridge records every step in
// order (Steps), so the Android-only paths run on the desktop under
// `--platform android` and tests read back exactly what would have been
// sent. A made object is a small reference (`JavaRef`); as an argument it
// is written "@<id>".
//
// Main thread only, like all game code. Platform::Reset clears the record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

struct JavaRef {
    int id = 0;  // 0: none
    std::string className;
    explicit operator bool() const { return id != 0; }
    std::string AsArg() const { return "@" + std::to_string(id); }
};

class AndroidBridge {
  public:
    struct Step {
        std::string op;         // "new", "static", "call", "callStatic", "activity"
        std::string className;  // the class made, read or called
        int object = 0;         // the object called ("call")
        std::string member;     // field or method
        std::vector<std::string> args;
        std::string value;  // a static field's value
        int result = 0;     // the object made or returned
    };

    // new className()
    static JavaRef New(std::string_view className);
    // A static text field (Intent.ACTION_SEND...); empty, with a warning,
    // for a field the bridge does not know.
    static std::string GetStaticString(std::string_view className, std::string_view field);
    // A static method returning an object (Uri.parse).
    static JavaRef CallStatic(std::string_view className, std::string_view method,
                              std::vector<std::string> args, std::string_view resultClass);
    // A method of an object, without a result.
    static void Call(const JavaRef& object, std::string_view method, std::vector<std::string> args);
    // The engine's current Android activity.
    static JavaRef CurrentActivity();

    static const std::vector<Step>& Steps();
    static nlohmann::json StepsJson();
    static void Reset();
};

}  // namespace eng
