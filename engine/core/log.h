// The diagnostic log. Every line is kept for the run (tests and --dump read
// them) and appended to the log file when one is open. Warnings always go to
// stderr; plain diagnostic lines only when the log is verbose. Tests switch
// the echo off altogether. A line is one line: control characters in it are
// written escaped, so no text can forge a line of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log {
  public:
    // A text that came from a file, fit for a message: control characters
    // escaped ("\n", "\x1b"), cut to `max` characters with "..." after.
    static std::string Quote(std::string_view text, std::size_t max = 60);

    // A plain diagnostic line, as the game writes them ("Pool is empty!").
    static void Write(std::string_view line);
    // A tagged warning about bad data: "ASSETS: assets/x.json: field 'a': not a number".
    static void Warn(std::string_view tag, std::string_view message);

    static const std::vector<std::string>& Lines();
    static bool Contains(std::string_view text);
    static void Clear();
    // Off: nothing reaches stderr. On (the default): warnings do.
    static void SetEcho(bool echo);
    // Plain lines reach stderr too (the game's --verbose).
    static void SetVerbose(bool verbose);
    // Appends every line from now on to `path` (the folder is made; the file
    // starts empty, the previous run's kept as "<path>.1"). A symbolic link
    // there is never followed: it is moved to "<path>.1" like an old log and
    // a new file made in its place. False, with the reason, when it cannot be
    // opened: the log goes on without a file.
    static bool OpenFile(const std::string& path, std::string* why = nullptr);
    static void CloseFile();
};

}  // namespace eng
