/*
 * Loads a JSON file in stages: existence, a size-limited read, a scan of bracket depth, then the
 * parse. The first stage that fails ends the load with its own status, and doc is usable only with
 * Ok.
 */
#include "engine/storage/json_file.h"

#include <system_error>

namespace eng {

bool NestedDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // In "a\"[" the backslash shields the quote, so the string stays open and the bracket
            // is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[[" returns true at its third bracket.
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

JsonRead ReadJsonFile(const std::filesystem::path& path, std::size_t maxBytes) {
    JsonRead r;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link gets past this test and ends as
    // Unreadable, not Missing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return r;
    std::string text;
    if (!ReadFile(path, text, &r.why, maxBytes)) {
        r.status = JsonRead::Status::Unreadable;
        return r;
    }
    r.status = JsonRead::Status::Unusable;
    if (NestedDeeperThan(text, kMaxJsonDepth)) {
        r.why = path.string() + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return r;
    }
    r.doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (r.doc.is_discarded()) {
        r.why = path.string() + ": not valid JSON";
        return r;
    }
    r.status = JsonRead::Status::Ok;
    return r;
}

}  // namespace eng
