#include "game/level/level_progress.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <sstream>

#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"

namespace game {

eng::Slot<LevelProgress> LevelProgress::Instance;

namespace {

bool Save(const pugi::xml_document& doc, const std::string& path) {
    std::ostringstream out;
    doc.save(out, "  ");
    std::string error;
    if (!eng::WriteFileAtomic(path, out.str(), &error)) {
        eng::Log::Warn("PROGRESS", "cannot write " + path + ": " + error);
        return false;
    }
    return true;
}

bool ParseInt(const char* text, int& out) {
    std::string_view s(text);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && err == std::errc() && end == s.data() + s.size();
}

// Copies the file beside itself under a new name, so that nothing of it is
// lost when it is rewritten. False when no copy could be made.
bool KeepCopy(const std::string& path) {
    std::filesystem::path copy = eng::KeepCopyAside(path);
    if (copy.empty()) {
        eng::Log::Warn("PROGRESS", "cannot keep a copy of " + path + "; not rewriting it");
        return false;
    }
    eng::Log::Warn("PROGRESS", "kept a copy of " + path + " as " + copy.string());
    return true;
}

// The format has a root and one level of records under it, each holding one
// piece of text. Anything nested deeper is not a progress file (and saving
// it back would cost memory and time growing with the square of its depth);
// nor is a record whose text is split in pieces (by a comment or an
// instruction), which a rewrite would join into a different count. Looks
// three levels down only.
bool NotTheFormat(const pugi::xml_document& doc) {
    for (pugi::xml_node top : doc.children())
        for (pugi::xml_node record : top.children()) {
            int pieces = 0;
            for (pugi::xml_node inner : record.children()) {
                if (inner.type() == pugi::node_element) return true;
                if (++pieces > 1) return true;
            }
        }
    return false;
}

}  // namespace

LevelProgress::LevelProgress() = default;
LevelProgress::~LevelProgress() = default;

std::string LevelProgress::FilePath() {
    // Appended to the folder's path text directly; that text ends with a separator.
    return eng::DataFolder::persistentDataPath() + "LevelProgress.xml";
}

std::optional<int> LevelProgress::LevelNumber(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > kMaxLevelNumber) return std::nullopt;
    return n;
}

void LevelProgress::Start() {
    Instance.FillIfEmpty(this);
    if (int n = eng::RemoveStaleTemporaries(FilePath()))
        eng::Log::Warn("PROGRESS", "removed " + std::to_string(n) + " temporary file(s) of " +
                                       FilePath() + " left by an interrupted write");
    gameObject().world().DontDestroyOnLoad(gameObject());
}

void LevelProgress::SaveProgress(const std::string& Level, int Star) {
    const std::string path = FilePath();
    // Element names are only ever made from a level number.
    std::optional<int> number = LevelNumber(Level);
    if (!number) {
        eng::Log::Warn("PROGRESS", "level '" + Level.substr(0, 40) +
                                       (Level.size() > 40 ? "..." : "") +
                                       "' is not a level number; the win is not recorded");
        return;
    }
    const std::string name = "Level-" + std::to_string(*number);
    const std::string star = std::to_string(Star);
    std::string text, readError;
    std::error_code ec;
    const bool present = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (present && !eng::ReadFile(path, text, &readError)) {
        // Not a file we can read as a save (a FIFO, a device, far too large):
        // moved aside rather than written over.
        std::filesystem::path aside = eng::KeepAside(path);
        eng::Log::Warn("PROGRESS", readError + "; kept aside as " +
                                       (aside.empty() ? "(could not move)" : aside.string()));
        if (aside.empty()) return;
    } else if (present) {
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_string(text.c_str());
        const bool tooDeep = parsed && NotTheFormat(doc);
        pugi::xml_node data = parsed && !tooDeep ? doc.child("Data") : pugi::xml_node();
        if (!data) {
            std::filesystem::path aside = eng::KeepAside(path);
            const std::string why = !parsed   ? std::string(parsed.description())
                                    : tooDeep ? std::string("a record holds more than one value")
                                              : std::string("no Data element");
            eng::Log::Warn("PROGRESS",
                           path + " cannot be read (" + why + "); kept aside as " + aside.string());
            if (aside.empty()) return;  // never write over a file we could not keep
        } else {
            eng::Log::Write(Level + " " + star);
            if (pugi::xml_node el = data.child(name.c_str())) {
                int stored = 0;
                if (!ParseInt(el.child_value(), stored)) {
                    eng::Log::Warn("PROGRESS", name + " holds '" + el.child_value() +
                                                   "', not a star count; replacing it");
                    if (!KeepCopy(path)) return;
                } else if (stored > Star) {
                    Save(doc, path);  // a worse result leaves the record as it was
                    return;
                }
                data.remove_child(el);
            }
            data.append_child(name.c_str()).text().set(star.c_str());
            Save(doc, path);
            return;
        }
    }
    xdoc = std::make_unique<pugi::xml_document>();
    auto decl = xdoc->prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node data = xdoc->append_child("Data");
    data.append_child(name.c_str()).text().set(star.c_str());
    if (!eng::DataFolder::Ensure()) eng::Log::Warn("PROGRESS", "no data folder for " + path);
    Save(*xdoc, path);
}

PLONK_REGISTER(LevelProgress)

}  // namespace game
