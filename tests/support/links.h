// Symbolic links from tests. Windows has them too, but makes them only for
// a user with the right (and Wine not at all): fixtures that only share
// files copy them there instead, and tests of what a planted link does skip
// where none can be made.
#pragma once

#include <filesystem>
#include <system_error>

inline constexpr const char* kNoSymlinks = "symbolic links cannot be made here";

// Makes `link` a symbolic link to `target` (a file's or a folder's); false
// where the system refuses.
inline bool MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec))
        std::filesystem::create_directory_symlink(target, link, ec);
    else
        std::filesystem::create_symlink(target, link, ec);
    return !ec;
}

// `to` shows what `from` holds: a link where links can be made, else a copy.
inline void LinkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MakeSymlink(from, to))
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}
