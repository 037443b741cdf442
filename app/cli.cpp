/*
 * Turns an argument list into a CliResult: either Options for the run with exitCode unset, or an
 * exit status with the text to print. The argc/argv overload drops the program name and hands the
 * rest to the vector overload, which reads from left to right and returns at the first error or
 * the first --help or --version. A flag given twice keeps its last value. Only the text of the
 * values is checked here: no file is opened, so a missing script or an unknown language comes to
 * light when the run starts.
 */
#include "app/cli.h"

#include "app/script.h"

#include <charconv>
#include <string_view>

namespace app {
namespace {

// std::from_chars ignores the locale and accepts neither leading spaces nor '+', and '-' only for
// signed types. Success needs the whole text used up, so "12x" fails, and a number too large for T
// fails through ec. On "12x" `out` has already become 12, so callers parse into a local and store
// it only on true.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    // --size gets here with an empty side for "x720" or "1280x"; --seed and --frames have refused
    // empty values before.
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Starts from a fresh CliResult, so options read before the error are dropped and the caller sees
// defaults. The message has no final newline; main() adds one.
CliResult Fail(std::string message) {
    CliResult r;
    r.exitCode = kExitBadInput;
    r.message = "plonkaroo: " + std::move(message) + "\nTry 'plonkaroo --help'.";
    return r;
}

}  // namespace

// The option list is written by hand: a flag, default or limit changed in ParseCommandLine or
// Options has to be changed here too. The adjacent literals join into one before ScriptHelp() is
// appended.
std::string Usage() {
    return "Usage: plonkaroo [--headless] [--data-dir DIR] [--scene INDEX|NAME] [--seed N]\n"
           "                 [--script FILE] [--frames N] [--screenshot FILE] [--dump FILE]\n"
           "                 [--platform linux|android] [--size WxH] [--verbose] [--version]\n"
           "                 [--fixed-step] [--level-code CODE] [--play-layout FILE]\n"
           "                 [--reduce-motion] [--lang CODE] [--time-to-spare]\n"
           "                 [--tap-to-pull] [--help]\n"
           "\n"
           "  --headless         no window and no sound; draw off-screen at a fixed 1/60 s\n"
           "  --data-dir DIR     keep save data in DIR instead of $XDG_DATA_HOME/plonkaroo\n"
           "  --scene INDEX|NAME start in that scene (0 menu, 1 level play, Score)\n"
           "  --seed N           seed the random generator (headless runs default to 1)\n"
           "  --script FILE      play the commands in FILE, then exit\n"
           "  --frames N         exit after N frames\n"
           "  --screenshot FILE  write the last drawn frame as PNG at exit\n"
           "  --dump FILE        write the scene tree, preferences and log as JSON at exit\n"
           "  --platform NAME    linux (default) or android (recorded platform services)\n"
           "  --size WxH         the window's first size, or the off-screen picture's\n"
           "                     (default 1280x720)\n"
           "  --verbose          echo every diagnostic line on stderr (warnings always are);\n"
           "                     the log is kept in $XDG_STATE_HOME/plonkaroo/plonkaroo.log\n"
           "  --version          show the version\n"
           "  --fixed-step       in a window, advance every frame by 1/60 s (as headless)\n"
           "  --level-code CODE  decode a shared level code, prove the level, print the\n"
           "                     result and exit (0 proven, 1 not proven, 2 a bad code)\n"
           "  --play-layout FILE play a workshop level file (levels/NAME.json) in the level\n"
           "                     scene, as a replay without a stake\n"
           "  --reduce-motion    store the preference ReduceMotion: no screen shake, no\n"
           "                     moving numbers (the same information shown still)\n"
           "  --lang CODE        store the preference Language: en, es, pt_BR, fr, de, it,\n"
           "                     ru, tr, ja, ko, zh_CN, ar, or qps (every text longer)\n"
           "  --time-to-spare    store the preference TimeToSpare: score mode's countdown\n"
           "                     runs half as long again (its best score is kept apart)\n"
           "  --tap-to-pull      store the preference TapToPull: a tap takes the ball, the\n"
           "                     pointer pulls with no button held, a second tap lets go\n"
           "  --help             show this text\n"
           "\n"
           "Exit status: 0 success, 1 a script command failed (an expect, with its line),\n"
           "2 bad arguments or a malformed script, 3 the game could not start or could\n"
           "not write --screenshot/--dump.\n"
           "\n" +
           ScriptHelp();
}

std::string VersionLine() {
    // The explicit std::string makes '+' a concatenation; two plain literals cannot be added.
    return std::string("plonkaroo ") + PLONK_VERSION;
}

CliResult ParseCommandLine(const std::vector<std::string>& args) {
    CliResult result;
    Options& o = result.options;
    // The loop goes by index because value() moves `i` on when it takes the next argument.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only, so "--dump=a=b.json" gives the flag "--dump" and the value
        // "a=b.json". The value must be copied out before resize cuts it off. "--seed=" yields an
        // inline value that is present but empty, so it is refused below instead of taking the
        // next argument.
        if (auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag.resize(eq);
        }
        // For switches: "--headless=1" is an error, not ignored. In "--headless 1" the switch is
        // set and "1" then fails as an unexpected argument.
        auto noValue = [&]() -> bool { return !inlineValue; };
        // The flag's value: after '=' or the next argument.
        auto value = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            // Taken as it stands, even with a leading '-': "--seed -5" reaches the number check
            // and fails there. Moving `i` keeps the loop from reading the value as a flag.
            out = args[++i];
            return true;
        };

        // Position matters: "--help --bogus" prints the usage, while "--bogus --help" reports the
        // unknown option.
        if (flag == "--help" || flag == "-h") {
            if (!noValue()) return Fail("'--help' takes no value");
            result.exitCode = kExitOk;
            result.message = Usage();
            return result;
        }
        if (flag == "--version") {
            if (!noValue()) return Fail("'--version' takes no value");
            result.exitCode = kExitOk;
            result.message = VersionLine();
            return result;
        }
        if (flag == "--verbose") {
            if (!noValue()) return Fail("'--verbose' takes no value");
            o.verbose = true;
            continue;
        }
        if (flag == "--headless") {
            if (!noValue()) return Fail("'--headless' takes no value");
            o.headless = true;
            continue;
        }

        if (flag == "--reduce-motion") {
            if (!noValue()) return Fail("'--reduce-motion' takes no value");
            o.reduceMotion = true;
            continue;
        }
        if (flag == "--tap-to-pull") {
            if (!noValue()) return Fail("'--tap-to-pull' takes no value");
            o.tapToPull = true;
            continue;
        }
        if (flag == "--time-to-spare") {
            if (!noValue()) return Fail("'--time-to-spare' takes no value");
            o.timeToSpare = true;
            continue;
        }
        if (flag == "--fixed-step") {
            if (!noValue()) return Fail("'--fixed-step' takes no value");
            o.fixedStep = true;
            continue;
        }

        std::string v;
        // A flag with a value must be in this list and also have a branch below. Left out of the
        // list it is reported as unknown; without a branch its value is read and then dropped.
        if (flag == "--data-dir" || flag == "--scene" || flag == "--seed" || flag == "--script" ||
            flag == "--frames" || flag == "--screenshot" || flag == "--dump" ||
            flag == "--platform" || flag == "--size" || flag == "--level-code" ||
            flag == "--play-layout" || flag == "--lang") {
            if (!value(v)) return Fail("'" + flag + "' needs a value");
            if (v.empty()) return Fail("'" + flag + "' needs a non-empty value");
        } else if (flag.starts_with("-")) {
            return Fail("unknown option '" + flag + "'");
        } else {
            return Fail("unexpected argument '" + flag + "'");
        }

        if (flag == "--data-dir") {
            o.dataDir = v;
        } else if (flag == "--scene") {
            o.scene = v;
        } else if (flag == "--seed") {
            // Being unsigned, it makes from_chars refuse a minus sign. Seed 0 is stored as a given
            // seed, which differs from no seed at all.
            std::uint64_t seed = 0;
            if (!ParseWhole(v, seed))
                return Fail("'--seed' needs a whole number from 0 up, got '" + v + "'");
            o.seed = seed;
        } else if (flag == "--frames") {
            // Signed, so that "-3" parses and gets the clearer message about negative numbers. 0
            // is accepted and means that no frame runs.
            long long frames = 0;
            if (!ParseWhole(v, frames))
                return Fail("'--frames' needs a whole number, got '" + v + "'");
            if (frames < 0) return Fail("'--frames' cannot be negative, got '" + v + "'");
            o.frames = frames;
        } else if (flag == "--script") {
            o.script = v;
        } else if (flag == "--screenshot") {
            o.screenshot = v;
        } else if (flag == "--dump") {
            o.dump = v;
        } else if (flag == "--size") {
            auto x = v.find('x');
            int w = 0, h = 0;
            // The test for a missing 'x' must come first: npos + 1 wraps to 0, so "720" would
            // otherwise be read as both width and height. The character test refuses signs, which
            // from_chars would take for an int. A second 'x', as in "1x2x3", leaves "2x3" as the
            // height, and that fails to parse.
            if (x == std::string::npos || v.find_first_not_of("0123456789x") != std::string::npos ||
                !ParseWhole(std::string_view(v).substr(0, x), w) ||
                !ParseWhole(std::string_view(v).substr(x + 1), h))
                return Fail("'--size' needs WIDTHxHEIGHT in pixels, got '" + v + "'");
            // Both limits are inclusive, so 64x8192 passes. Width and height are stored only after
            // both sides have passed.
            if (w < kMinTargetSide || h < kMinTargetSide || w > kMaxTargetSide ||
                h > kMaxTargetSide)
                return Fail("'--size' sides must be from " + std::to_string(kMinTargetSide) +
                            " to " + std::to_string(kMaxTargetSide) + " pixels, got '" + v + "'");
            o.width = w;
            o.height = h;
        } else if (flag == "--level-code") {
            o.levelCode = v;
        } else if (flag == "--lang") {
            // Checks the form only: at most 12 letters or underscores, so "pt-BR" is refused and
            // "pt_BR" passes. Whether the language exists is decided at start-up, which also ends
            // with status 2 if it does not.
            if (v.size() > 12 ||
                v.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") !=
                    std::string::npos)
                return Fail("'--lang' needs a language code such as de or pt_BR, got '" + v + "'");
            o.lang = v;
        } else if (flag == "--play-layout") {
            o.playLayout = v;
        } else if (flag == "--platform") {
            // Case counts: "Linux" is refused. Options::platform therefore leaves here as one of
            // these two names.
            if (v != "linux" && v != "android")
                return Fail("'--platform' must be linux or android, got '" + v + "'");
            o.platform = v;
        }
    }
    // exitCode is still unset, which tells the caller to go on and run. An empty argument list
    // ends here too, with the defaults.
    return result;
}

// Starting at 1 skips the program name; an argc of 0 or 1 gives an empty list.
CliResult ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseCommandLine(args);
}

}  // namespace app
