// The level progress file's reader and writer, on any bytes as
// LevelProgress.xml, saving one win chosen by the input's first two bytes.
//
// Properties beyond not crashing:
// - a readable save is never lost: either the original bytes are kept on
//   disk, or every record of the original (other than the level saved)
//   is still in the file with its text;
// - what is written reads back: the file is a progress file afterwards and
//   holds the level saved, with the better of the old and the new count.
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "fuzz/fuzz_support.h"
#include "game/level/level_progress.h"

namespace {

using Records = std::vector<std::pair<std::string, std::string>>;

// The records of a file that parses with a Data root; false otherwise. Read
// as the game reads it (as a C string: a NUL byte ends the text).
bool ReadRecords(const std::string& bytes, Records& out) {
    pugi::xml_document doc;
    if (!doc.load_string(bytes.c_str())) return false;
    pugi::xml_node data = doc.child("Data");
    if (!data) return false;
    for (pugi::xml_node el : data.children())
        if (el.type() == pugi::node_element) out.emplace_back(el.name(), el.child_value());
    return true;
}

bool OriginalStillOnDisk(const std::filesystem::path& dir, const std::string& bytes) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file() && fuzz::Slurp(e.path()) == bytes) return true;
    return false;
}

// A star count as the game reads one: a whole number, blanks around it allowed.
bool IsCount(const std::string& text, int& n) {
    std::string_view s(text);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), n);
    return !s.empty() && err == std::errc() && end == s.data() + s.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    const auto& dir = fuzz::Scratch();
    eng::DataFolder::SetPath(dir);
    const std::string level = std::to_string(1 + data[0] % 81);
    const int stars = 1 + data[1] % 3;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string file = game::LevelProgress::FilePath();
    fuzz::Spit(file, bytes);

    game::LevelProgress progress;
    progress.SaveProgress(level, stars);

    const std::string name = "Level-" + level;
    Records before, after;
    const bool readable = ReadRecords(bytes, before);
    FUZZ_CHECK(ReadRecords(fuzz::Slurp(file), after));

    int best = stars;
    for (const auto& [n, text] : before)
        if (n == name) {
            int old = 0;
            if (IsCount(text, old) && old > best) best = old;
            break;  // the first record of a level is the one that counts
        }
    bool found = false;
    for (const auto& [n, text] : after)
        if (n == name) found = true;
    FUZZ_CHECK(found);

    if (!OriginalStillOnDisk(dir, bytes)) {
        // Rewritten in place: nothing of it may be missing.
        FUZZ_CHECK(readable);
        for (const auto& rec : before) {
            if (rec.first == name) continue;
            bool kept = false;
            for (const auto& a : after) kept = kept || a == rec;
            FUZZ_CHECK(kept);
        }
        bool best_kept = false;
        for (const auto& [n, text] : after) {
            int got = 0;
            best_kept = best_kept || (n == name && IsCount(text, got) && got == best);
        }
        FUZZ_CHECK(best_kept);
    }
    eng::DataFolder::SetPath({});
    return 0;
}
