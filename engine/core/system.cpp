/*
 * Judges a resource name by its text alone, without touching the disk: first the name as a whole,
 * then each part between slashes.
 */
#include "engine/core/system.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace eng::sys {
namespace {

// Windows opens these as devices in any folder, whatever follows a dot.
bool IsDeviceName(std::string_view part) {
    static constexpr std::array<std::string_view, 6> kPlain = {"con", "prn",    "aux",
                                                               "nul", "conin$", "conout$"};
    // Cut at the first dot, so "nul.tar.gz" is compared as "nul".
    const std::string_view stem = part.substr(0, part.find('.'));
    std::string lower(stem);
    // Windows also ignores trailing spaces: "CON " is the console too.
    while (!lower.empty() && lower.back() == ' ') lower.pop_back();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(kPlain.begin(), kPlain.end(), lower) != kPlain.end()) return true;
    // The size test comes first so that lower[3] exists; "com1" matches, "com" and "com10" do not.
    return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) &&
           lower[3] >= '0' && lower[3] <= '9';
}

}  // namespace

bool IsResourcePath(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    // The length is given because the set starts with NUL, which would otherwise end it at once.
    if (name.find_first_of(std::string_view("\0\\:", 3)) != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        // After the last slash, find gives npos; min makes that the name's size, so start then
        // passes it and the loop ends.
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part == ".." || IsDeviceName(part)) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace eng::sys
