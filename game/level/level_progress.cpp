#include "game/level/level_progress.h"

#include <charconv>
#include <filesystem>
#include <sstream>

#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"

namespace game {

thread_local eng::Slot<LevelProgress> LevelProgress::Instance;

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
// lost when it is rewritten.
void KeepCopyAside(const std::string& path) {
    std::string bytes;
    if (!eng::ReadFile(path, bytes)) return;
    std::filesystem::path copy = eng::KeepAside(path);
    if (copy.empty()) return;
    // KeepAside moved the file; put the original back so the rewrite replaces it atomically.
    eng::WriteFileAtomic(path, bytes);
    eng::Log::Warn("PROGRESS", "kept a copy of " + path + " as " + copy.string());
}

}  // namespace

LevelProgress::LevelProgress() = default;
LevelProgress::~LevelProgress() = default;

std::string LevelProgress::FilePath() {
    // Appended to the folder's path text directly; that text ends with a separator.
    return eng::DataFolder::persistentDataPath() + "LevelProgress.xml";
}

void LevelProgress::Start() {
    Instance.FillIfEmpty(this);
    gameObject().world().DontDestroyOnLoad(gameObject());
}

void LevelProgress::SaveProgress(const std::string& Level, int Star) {
    const std::string path = FilePath();
    const std::string name = "Level-" + Level;
    const std::string star = std::to_string(Star);
    std::string text;
    if (std::filesystem::exists(path) && eng::ReadFile(path, text)) {
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_string(text.c_str());
        pugi::xml_node data = parsed ? doc.child("Data") : pugi::xml_node();
        if (!data) {
            std::filesystem::path aside = eng::KeepAside(path);
            eng::Log::Warn("PROGRESS", path + " cannot be read (" +
                                           (parsed ? std::string("no Data element")
                                                   : std::string(parsed.description())) +
                                           "); kept aside as " + aside.string());
        } else {
            eng::Log::Write(Level + " " + star);
            if (pugi::xml_node el = data.child(name.c_str())) {
                int stored = 0;
                if (!ParseInt(el.child_value(), stored)) {
                    eng::Log::Warn("PROGRESS", name + " holds '" + el.child_value() +
                                                   "', not a star count; replacing it");
                    KeepCopyAside(path);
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
