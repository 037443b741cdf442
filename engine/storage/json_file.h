// A JSON file of the assets or the data folder, read with limits: a regular
// file only, of at most a given size (ReadFile), and nested no deeper than
// kMaxJsonDepth. The readers of such files copy and merge values by
// recursion, so a file nested tens of thousands deep would exhaust the
// stack; it is turned away before it is parsed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/storage/file_io.h"

namespace eng {

// Far deeper than any file the game writes or ships (three or four levels).
inline constexpr int kMaxJsonDepth = 64;

// Whether arrays and objects in `text` nest more than `limit` deep. Looks at
// brackets outside strings only, so it answers for malformed text too.
bool NestedDeeperThan(std::string_view text, int limit);

struct JsonRead {
    enum class Status {
        Ok,          // doc holds the parsed file
        Missing,     // no such file
        Unreadable,  // not a regular file, too large, or a read error (why)
        Unusable,    // read, but not valid JSON or nested too deep (why)
    };
    Status status = Status::Missing;
    nlohmann::json doc;
    std::string why;  // names the file
};

JsonRead ReadJsonFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxSaveBytes);

}  // namespace eng
