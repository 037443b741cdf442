// The command line of plonk_verify. Parsing never exits: it says what to do.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/verifier/verifier.h"

namespace verifier {

enum class ReplayCheck { None, First, All };

struct VerifyCommand {
    std::vector<int> levels;           // empty: every level the scene lists
    bool noLevels = false;             // --levels none: clues only
    std::vector<LevelSource> layouts;  // --layout FILE --as-level N
    VerifyOptions options;
    std::filesystem::path out = "verifier-out";
    bool pictures = true;
    bool replays = true;
    ReplayCheck replayCheck = ReplayCheck::All;
    // Score mode's clues: by default all of them, unless levels or layouts
    // were named; --clues none skips them.
    enum class Clues { Default, All, None, List } clues = Clues::Default;
    std::vector<int> clueList;  // 1-based positions in the score scene's deck
    // The second look at every level and clue that passed: a fine grid of
    // throws that must leave no ball at rest (--no-proof-check skips it).
    bool proofCheck = true;
    // Workshop level files (--workshop FILE), each proven as the workshop
    // proves it, then given the second look.
    std::vector<std::filesystem::path> workshopFiles;
};

struct CliResult {
    VerifyCommand command;
    std::optional<int> exitCode;  // 0 for --help, 2 for bad arguments
    std::string message;
};

// "1-80", "3", "1,4,7-9" -> level numbers (1..80); false on anything else.
bool ParseLevelList(const std::string& text, std::vector<int>& out);

CliResult ParseVerifyArgs(const std::vector<std::string>& args);

std::string VerifyUsage();

}  // namespace verifier
