// The script language of headless and scripted runs: one command a line,
// '#' starts a comment (outside quotes). ParseScript checks the whole file
// before anything runs, so a malformed script loses nothing; the runtime
// (app/runtime.h) plays the commands between frames.
//
// Units: times in seconds of game time; press/move in pixels of the
// 1280x720 reference, origin top-left, y down; wpress/wmove in world units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/clock.h"

namespace app {

enum class CompareOp { Eq, Ne, Lt, Gt, Le, Ge };
const char* OpText(CompareOp op);

// The right-hand side of an expect, or a pref value.
struct ScriptValue {
    enum class Kind { Number, Text, Word };  // 12.5 | "quoted" | Won, true
    Kind kind = Kind::Word;
    double number = 0;
    std::string text;      // the text, the word, or the number as written
    bool isWhole = false;  // a Number written with digits only (pref: an integer)
};

struct Command {
    enum class Kind {
        Wait,    // seconds
        Frames,  // count
        Press,   // point (screen)
        Move,    // point (screen)
        Release,
        WPress,  // point (world)
        WMove,   // point (world)
        Click,   // path
        Call,    // type, member (operation), arg / hasArg
        Back,
        Clock,         // clock
        Pref,          // key, value
        Ads,           // word: ready | none | fail
        Video,         // word: watch | skip
        Remote,        // key, value (number)
        ExpectField,   // type, member, op, value
        ExpectObject,  // path, word: active | inactive | missing
        ExpectText,    // path, value (text)
        ExpectPref,    // key, op, value
        ExpectLog,     // value (text)
        Screenshot,    // path (file)
        DrawMap,       // path (file, without its extension)
        Dump,          // path (file)
        Resize,        // point: the new width and height of the window or target, pixels
        PadButton,     // count: the button (SDL's number), word: down | up
        PadAxis,       // count: the axis (SDL's number), value (number, -1..1)
        Key,           // count: the key code (SDL's), word: down | up
        ExpectFocus,   // path, or word "none"
        Lang,          // word: the language's code
        Hide,          // the game goes out of sight (another app, the page's tab behind)
        Show,          // and comes back
    };
    Kind kind = Kind::Frames;
    int line = 0;        // 1-based line in the file
    std::string source;  // the line as written, trimmed
    double seconds = 0;
    long long count = 0;
    eng::Vec2 point;
    std::string type, member, path, key, word, arg;
    bool hasArg = false;
    CompareOp op = CompareOp::Eq;
    ScriptValue value;
    eng::LocalDateTime clock;
};

struct ParseResult;

// A script's commands, in order. Each is kept as the place of its line in
// the script's text and read again from that line when asked for: a Command
// with all its words takes some hundreds of bytes, and a script may hold
// millions of short lines, so this way it costs little more than its text.
class Commands {
  public:
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    Command operator[](std::size_t i) const;

    class const_iterator {
      public:
        using value_type = Command;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const Commands* list, std::size_t i) : list_(list), i_(i) {}
        Command operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator&) const = default;

      private:
        const Commands* list_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, lines_.size()}; }

  private:
    friend ParseResult ParseScript(std::string text, std::string name);
    struct Line {
        std::uint32_t at = 0, size = 0;  // the line in text_, a script being under 4 GB
        int number = 0;                  // 1-based
    };
    std::string text_;
    std::vector<Line> lines_;
};

struct Script {
    std::string name;  // file name, for messages
    Commands commands;
};

struct ScriptError {
    int line = 0;
    std::string message;  // "script.txt:7: unknown command 'pres'"
};

struct ParseResult {
    std::optional<Script> script;
    std::optional<ScriptError> error;  // the first bad line
};

// Limits on what a script may ask for: a wait, a frame count or a point
// beyond these is a bad line, and a larger file is not read.
inline constexpr double kMaxWaitSeconds = 86400;  // a day of game time
inline constexpr long long kMaxFrames = 86400LL * 60;
inline constexpr std::uintmax_t kMaxScriptBytes = 64u << 20;
// A pointer further out than these is a slip of the keyboard, and would not
// fit the whole pixels the interface's hit tests work in.
inline constexpr double kMaxScreenPoint = 100000;  // pixels of the reference, either way
inline constexpr double kMaxWorldPoint = 10000;    // world units, either way

// `name` prefixes messages ("script.txt:7: ..."); a token or text echoed in
// a message is cut to a readable length with control characters escaped.
// A text larger than kMaxScriptBytes is an error on line 0.
ParseResult ParseScript(std::string text, std::string name);
// Reads and parses the file; a missing file is an error on line 0.
ParseResult LoadScript(const std::string& file);

// How a script line names itself in messages: "script.txt:7".
std::string Where(const Script& s, const Command& c);

// Every command with its arguments, one line each, and the quoting rule:
// the script part of --help.
std::string ScriptHelp();

}  // namespace app
