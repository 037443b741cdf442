/*
 * Turns the arguments of plonk_verify into a CliResult without printing or exiting.
 * ParseVerifyArgs walks them once from left to right, fills the command, and stops at --help or
 * the first problem with an exit code and a message; when exitCode stays empty, the command is
 * ready to run. Number lists go through ParseLevelList, which shares the strict ParseInt with the
 * single-number options. Layout files and their levels are collected apart and joined after the
 * walk, so the two options may come in either order.
 */
#include "tools/verifier/cli.h"

#include <charconv>
#include <sstream>
#include <thread>

namespace verifier {
namespace {

// The whole string must be one decimal number: from_chars skips no blanks and takes no plus sign,
// so "12x", " 3" and "+3" fail, as does a number too big for int. A minus sign does parse, which
// leaves the range check to the callers. On false, out may already be changed, to 12 for "12x".
bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

// Serves --help and is appended to every argument error. Defaults and ranges are plain text here,
// so a change to VerifyCommand or to the parser's limits must be made here too.
std::string VerifyUsage() {
    return "usage: plonk_verify [--levels LIST|none] [--clues LIST|all|none] [--threads N]\n"
           "                    [--out DIR]\n"
           "                    [--layout FILE.json --as-level N]...\n"
           "                    [--hang-seconds S] [--no-forgiveness] [--no-hang-check]\n"
           "                    [--no-pictures] [--no-replays] [--check-replays all|first|none]\n"
           "                    [--no-proof-check] [--workshop FILE.json]...\n"
           "\n"
           "  --levels LIST     levels to verify: 1-80, 3 or 1,4,7-9 (default: every level\n"
           "                    the level scene lists, unless --clues names clues;\n"
           "                    none: no levels)\n"
           "  --clues LIST      score-mode clues to verify, by their place in the score\n"
           "                    scene's deck: 1-14, 3 or 1,4,7-9; all; none (default: all,\n"
           "                    unless --levels or --layout name levels)\n"
           "  --threads N       worker threads (default: 2)\n"
           "  --out DIR         where difficulty.png, layouts.png and replays/ go\n"
           "                    (default: verifier-out)\n"
           "  --layout FILE --as-level N\n"
           "                    play this layout file as level N instead of the shipped one\n"
           "  --hang-seconds S  a flight longer than this is a fault (default: 20)\n"
           "  --no-forgiveness  skip the forgiveness measure (difficulty shows 0)\n"
           "  --no-hang-check   skip the grid of throws that looks for balls at rest\n"
           "  --no-pictures     write neither the chart nor the contact sheet\n"
           "  --no-replays      write no replay scripts\n"
           "  --check-replays W run all written scripts (default), the first of each level,\n"
           "                    or none through the game\n"
           "  --no-proof-check  skip the second look at what passed: a fine grid of throws\n"
           "                    (every 2 degrees at 3 pulls) from the states of a won case,\n"
           "                    which must leave no ball at rest\n"
           "  --workshop FILE   prove this workshop level file as the workshop does, then\n"
           "                    give it the second look (with only --workshop, only these)\n"
           "\n"
           "Exit status: 0 when every level and clue passes and every checked replay wins,\n"
           "1 when one fails (each fault is named on stderr), 2 on bad arguments.\n";
}

// Appends to out without clearing it, so "--levels 1-2 --levels 5" gives 1, 2, 5, and a number
// named twice appears twice. Parts before a bad one stay in out when the result is false. The
// limit of 80 holds for clue lists too; the deck's real size is not known here.
bool ParseLevelList(const std::string& text, std::vector<int>& out) {
    std::stringstream ss(text);
    std::string part;
    bool any = false;
    while (std::getline(ss, part, ',')) {
        int a = 0, b = 0;
        // Splits at the first dash. "7-9" gives 7 and 9; "-3" has an empty left side and fails;
        // "1--3" reads as 1 to -3, which the a > b test turns down.
        auto dash = part.find('-');
        if (dash == std::string::npos) {
            if (!ParseInt(part, a)) return false;
            b = a;
        } else if (!ParseInt(part.substr(0, dash), a) || !ParseInt(part.substr(dash + 1), b)) {
            return false;
        }
        if (a < 1 || b > 80 || a > b) return false;
        for (int i = a; i <= b; ++i) out.push_back(i);
        any = true;
    }
    // Empty text yields no part, so it counts as a failure and not as an empty list.
    return any;
}

CliResult ParseVerifyArgs(const std::vector<std::string>& args) {
    CliResult r;
    // Returns a copy of r, so an error is a single return statement at the call. The command
    // inside is filled only as far as the walk had come.
    auto bad = [&](const std::string& why) {
        r.exitCode = 2;
        r.message = "plonk_verify: " + why + "\n" + VerifyUsage();
        return r;
    };
    std::vector<std::string> layoutFiles;
    std::vector<int> asLevels;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Bound to the option's name before value() moves i on, so later tests and messages still
        // see the option and not its value.
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like: "--out --threads" makes "--threads" the
        // folder. Moving i keeps the loop from reading the value as an option.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            r.exitCode = 0;
            r.message = VerifyUsage();
            return r;
        } else if (a == "--no-forgiveness") {
            r.command.options.forgiveness = false;
        } else if (a == "--no-hang-check") {
            r.command.options.hangCheck = false;
        } else if (a == "--no-pictures") {
            r.command.pictures = false;
        } else if (a == "--no-replays") {
            r.command.replays = false;
        } else if (a == "--no-proof-check") {
            r.command.proofCheck = false;
        } else if (a == "--workshop") {
            if (!value(v)) return bad(a + " needs a value");
            r.command.workshopFiles.push_back(v);
        } else if (a == "--clues") {
            if (!value(v)) return bad(a + " needs a value");
            using C = VerifyCommand::Clues;
            if (v == "all") {
                r.command.clues = C::All;
            } else if (v == "none") {
                r.command.clues = C::None;
            } else if (ParseLevelList(v, r.command.clueList)) {
                r.command.clues = C::List;
            } else {
                return bad("--clues " + v + ": expected all, none or clues as 1-14, 3 or 1,4,7-9");
            }
        } else if (a == "--levels" || a == "--threads" || a == "--out" || a == "--layout" ||
                   a == "--as-level" || a == "--hang-seconds" || a == "--check-replays") {
            if (!value(v)) return bad(a + " needs a value");
            int n = 0;
            if (a == "--levels" && v == "none")
                r.command.noLevels = true;
            else if (a == "--levels" && !ParseLevelList(v, r.command.levels))
                return bad("--levels " + v + ": expected levels 1..80 as 1-80, 3 or 1,4,7-9");
            if (a == "--threads") {
                if (!ParseInt(v, n) || n < 1 || n > 256)
                    return bad("--threads " + v + ": expected 1..256");
                r.command.options.threads = n;
            }
            if (a == "--out") r.command.out = v;
            if (a == "--layout") layoutFiles.push_back(v);
            if (a == "--as-level") {
                if (!ParseInt(v, n) || n < 1 || n > 80)
                    return bad("--as-level " + v + ": expected 1..80");
                asLevels.push_back(n);
            }
            if (a == "--hang-seconds") {
                if (!ParseInt(v, n) || n < 1 || n > 600)
                    return bad("--hang-seconds " + v + ": expected whole seconds 1..600");
                r.command.options.hangSeconds = n;
            }
            if (a == "--check-replays") {
                if (v == "all")
                    r.command.replayCheck = ReplayCheck::All;
                else if (v == "first")
                    r.command.replayCheck = ReplayCheck::First;
                else if (v == "none")
                    r.command.replayCheck = ReplayCheck::None;
                else
                    return bad("--check-replays " + v + ": expected all, first or none");
            }
        } else {
            return bad("unknown argument '" + a + "'");
        }
    }
    // Pairing goes by order of appearance: the first file gets the first level, the second file
    // the second, wherever they stand among the arguments.
    if (layoutFiles.size() != asLevels.size()) return bad("every --layout needs its --as-level N");
    for (std::size_t i = 0; i < layoutFiles.size(); ++i)
        r.command.layouts.push_back({asLevels[i], layoutFiles[i]});
    return r;
}

}  // namespace verifier
