// The command line of plonkaroo. main() parses it once at start-up; tests
// parse tables of argument lists. Parsing never exits the process: it says
// what to do and with which status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/screen.h"

namespace app {

// Exit statuses, shared by the command line, the script and the run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitExpectFailed = 1;  // a script's expect did not hold
inline constexpr int kExitBadInput = 2;      // bad arguments or a malformed script
inline constexpr int kExitCannotStart = 3;   // no display, assets missing, unwritable output

// The sides a window or off-screen target may have, pixels.
inline constexpr int kMinTargetSide = 64;
inline constexpr int kMaxTargetSide = 8192;

struct Options {
    bool headless = false;
    bool fixedStep = false;            // a window, but frames of exactly 1/60 s
    std::string dataDir;               // empty: the default data folder
    std::optional<std::string> scene;  // build index ("1") or name ("Score")
    std::optional<std::uint64_t> seed;
    std::string script;               // empty: no script
    std::optional<long long> frames;  // exit after this many frames
    std::string screenshot;           // PNG written at exit
    std::string dump;                 // JSON written at exit
    std::string platform = "linux";   // "linux" or "android"
    bool verbose = false;             // diagnostic lines on stderr too
    bool reduceMotion = false;        // store the preference ReduceMotion = 1 at start
    std::string lang;                 // store the preference Language at start (checked then)
    bool timeToSpare = false;         // store the preference TimeToSpare = 1 at start
    bool tapToPull = false;           // store the preference TapToPull = 1 at start
    // The window's first size, or the off-screen target's.
    int width = eng::Screen::kReferenceWidth, height = eng::Screen::kReferenceHeight;
    std::string levelCode;   // --level-code: prove this shared level and exit
    std::string playLayout;  // --play-layout: play this workshop level file
};

struct CliResult {
    Options options;
    // Set when the program should stop now with this status, printing
    // `message` (usage on --help to stdout, an error to stderr).
    std::optional<int> exitCode;
    std::string message;
};

// `args` excludes the program name. Flags take their value as the next
// argument or after '=' ("--seed=7").
CliResult ParseCommandLine(const std::vector<std::string>& args);
CliResult ParseCommandLine(int argc, const char* const* argv);

std::string Usage();
// "plonkaroo 1.0"
std::string VersionLine();

}  // namespace app
