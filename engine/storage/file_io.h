// Whole-file reads and crash-safe writes for save data (preference store,
// level progress, screenshots, settings override).
//
// WriteFileAtomic never leaves a half-written file under the real name: the
// bytes go to a new temporary file "<path>.tmp-XXXXXX" in the same folder
// (a fresh name, created exclusively, so an existing file or symbolic link
// there is never followed or written through), are flushed and fsync'ed, and
// the temporary file is then renamed over the old one. If anything fails the
// old file is untouched and the temporary file is removed. Temporary files
// left over from a crash are removed by RemoveStaleTemporaries at start-up.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

// The most ReadFile takes unless told otherwise: enough for any settings
// file or save by a wide margin.
inline constexpr std::size_t kMaxSaveBytes = std::size_t{1} << 20;

// Reads the whole file into `out`. False (and `error`, if given, naming the
// file) when it is missing or cannot be read, when it is not a regular file
// (a FIFO or a device would block or never end), or when it holds more than
// `maxBytes`; `out` is then left empty.
bool ReadFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr,
              std::size_t maxBytes = kMaxSaveBytes);

// Replaces the file at `path` with `bytes`, atomically. The folder must exist.
// False with a one-line reason in `error` (if given) when nothing was written.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr);

// Moves an unreadable file out of the way, to "<path>.corrupt-N" with the
// lowest N not yet taken, so an earlier kept file is never overwritten.
// Returns the new path, or an empty path when the file could not be moved
// (it is then left where it was).
std::filesystem::path KeepAside(const std::filesystem::path& path);

// Like KeepAside, but copies: the file stays where it is and a copy, written
// safely, appears as "<path>.corrupt-N". Used before rewriting a readable
// file that held something we drop, so that at every moment either the
// original or the copy (or both) is on disk. Empty path when no copy was made.
std::filesystem::path KeepCopyAside(const std::filesystem::path& path);
// The same for bytes read from `path` earlier (the file as it was found).
std::filesystem::path KeepBytesAside(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files of `file` ("<file>.tmp" and "<file>.tmp-*")
// that an earlier run left behind when it was killed mid-write. A symbolic
// link is removed itself, never its target. Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& file);
// The same for every file of `folder` whose name ends with `suffix`: removes
// "<name><suffix>.tmp" and "<name><suffix>.tmp-*" (a folder of saves each
// written atomically, such as the workshop's levels/*.json).
int RemoveStaleTemporariesIn(const std::filesystem::path& folder, std::string_view suffix);

}  // namespace eng
