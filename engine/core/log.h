// The diagnostic log. Every line is kept for the run (tests and --dump read
// them) and echoed to stderr unless echo is switched off.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log {
  public:
    // A plain diagnostic line, as the game writes them ("Pool is empty!").
    static void Write(std::string_view line);
    // A tagged warning about bad data: "ASSETS: assets/x.json: field 'a': not a number".
    static void Warn(std::string_view tag, std::string_view message);

    static const std::vector<std::string>& Lines();
    static bool Contains(std::string_view text);
    static void Clear();
    static void SetEcho(bool echo);
};

}  // namespace eng
