// Whole-file reads and crash-safe writes for save data (preference store,
// level progress, screenshots, settings override).
//
// WriteFileAtomic never leaves a half-written file under the real name: the
// bytes go to "<path>.tmp" in the same folder, are flushed and fsync'ed, and
// the temporary file is then renamed over the old one. If anything fails the
// old file is untouched and the temporary file is removed. A ".tmp" left over
// from a crash is simply overwritten by the next write.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

// Reads the whole file into `out`. False (and `error`, if given) when the file
// is missing or cannot be read; `out` is then left empty.
bool ReadFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

// Replaces the file at `path` with `bytes`, atomically. The folder must exist.
// False with a one-line reason in `error` (if given) when nothing was written.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr);

// Moves an unreadable file out of the way, to "<path>.corrupt-N" with the
// lowest N not yet taken, so an earlier kept file is never overwritten.
// Returns the new path, or an empty path when the file could not be moved
// (it is then left where it was).
std::filesystem::path KeepAside(const std::filesystem::path& path);

}  // namespace eng
