/*
 * Lists, names, saves and loads the player's level files and sweeps up after interrupted writes.
 * Saving and loading both pass the name through ValidLevelName before a file is touched, and the
 * listing drops names that fail it, so a listed name is one LoadLevel accepts. The layout itself
 * is written by LayoutToJson and read back, with all its checks, by ParseLayoutText.
 */
#include "game/workshop/level_files.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "engine/core/system.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"
#include "game/workshop/proof_record.h"

namespace game::workshop {

namespace fs = std::filesystem;

namespace {

const char* const kNameRule = "1 to 40 letters, digits, blanks, - or _";

fs::path LevelFile(const fs::path& folder, const std::string& name) {
    return folder / (name + ".json");
}

}  // namespace

bool ValidLevelName(const std::string& name) {
    if (name.empty() || name.size() > 40 || name.front() == ' ' || name.back() == ' ') return false;
    // The name is a file's: never one that Windows opens as a device (CON, NUL...).
    return std::all_of(name.begin(), name.end(),
                       [](char c) {
                           // Explicit ranges keep the answer independent of the locale. Dots and
                           // slashes are excluded, so a name cannot lead out of the levels folder
                           // or bring its own extension.
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_';
                       }) &&
           eng::sys::IsResourcePath(name);
}

fs::path LevelsFolder(bool create, std::string* why) {
    return eng::DataFolder::OwnFolder(kLevelsFolder, create, why);
}

// Reads names only: a listed file may still fail to load.
std::vector<std::string> SavedLevels(std::string* why) {
    std::vector<std::string> out;
    fs::path folder = LevelsFolder(false, why);
    if (folder.empty()) return out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // Errors go to ec rather than being thrown; one ends the loop, and the names found so far are
    // returned.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".json") continue;
        std::string name = p.stem().string();
        if (ValidLevelName(name)) out.push_back(std::move(name));
    }
    // Directory order is unspecified, hence the sort. It goes by character code, so "Level 10"
    // comes before "Level 2".
    std::sort(out.begin(), out.end());
    return out;
}

std::string FreeLevelName(const std::vector<std::string>& taken) {
    // The views point into `taken`, which outlives the set.
    const std::unordered_set<std::string_view> names(taken.begin(), taken.end());
    // Ends at the latest at taken.size() + 1, since each taken name can block only one number:
    // with "Level 1" and "Level 3" taken, the result is "Level 2".
    for (std::size_t n = 1;; ++n) {
        std::string name = "Level " + std::to_string(n);
        if (!names.contains(name)) return name;
    }
}

bool SaveLevel(const std::string& name, const Layout& l, const std::string& provenCode,
               std::string* why) {
    if (!ValidLevelName(name)) {
        if (why) *why = "'" + name + "' cannot be a level's name (" + kNameRule + ")";
        return false;
    }
    fs::path folder = LevelsFolder(true, why);
    if (folder.empty()) return false;
    nlohmann::json j = LayoutToJson(l);
    // Added beside the layout's own keys; LayoutFromJson does not look at it.
    j["proof"] = provenCode.empty() ? nlohmann::json{{"state", "unproven"}}
                                    : nlohmann::json{{"state", "proven"}, {"code", provenCode}};
    return eng::WriteFileAtomic(LevelFile(folder, name), j.dump(1) + "\n", why);
}

std::optional<Layout> LoadLevel(const std::string& name, std::string* why) {
    std::string reason;
    fs::path folder = LevelsFolder(false, &reason);
    if (folder.empty()) {
        if (why) *why = reason;
        return std::nullopt;
    }
    // Only builds the path, so the message below can name the file; nothing is read until the name
    // has passed.
    const fs::path file = LevelFile(folder, name);
    std::string text;
    if (!ValidLevelName(name)) {
        if (why) *why = file.string() + ": not a level file of the workshop";
        return std::nullopt;
    }
    // The read has the same limit as ParseLayoutText.
    if (!eng::ReadFile(file, text, &reason, kMaxLayoutFileBytes)) {
        if (why) *why = reason;
        return std::nullopt;
    }
    auto l = ParseLayoutText(text, &reason);
    if (!l && why) *why = file.string() + ": " + reason;
    return l;
}

int SweepLevelTemporaries() {
    int removed = eng::RemoveStaleTemporaries(eng::DataFolder::path() / kDraftFile) +
                  eng::RemoveStaleTemporaries(eng::DataFolder::path() / kProofRecordFile);
    // Asks for the folder without creating it: where there is none, there is nothing to sweep.
    if (fs::path folder = LevelsFolder(false); !folder.empty())
        removed += eng::RemoveStaleTemporariesIn(folder, ".json");
    return removed;
}

}  // namespace game::workshop
