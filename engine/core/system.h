// What the game asks of the operating system: files opened safely, crash-safe
// renames and links, the folders a player's data belongs in, local time and
// the command line. Each has one form for POSIX systems (system_posix.cpp)
// and one for Windows (system_windows.cpp); the build takes the one for its
// target, so callers never test which system they run on.
//
// File descriptors are the C runtime's on both systems. Functions that
// return an int give -1 (or false) with errno set on failure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng::sys {

// ---- files

// A new file for writing, created exclusively (an existing file or link of
// that name is never opened or followed), binary, not inherited by child
// processes.
int CreateNew(const std::filesystem::path& path);
// An existing file for reading: binary, not inherited; on POSIX without
// blocking (a FIFO opens at once) and never becoming a controlling terminal.
int OpenToRead(const std::filesystem::path& path);
// Whether the open file is a regular file, and its size then.
bool IsRegular(int fd, std::uint64_t& size);
// Whether `path` names something other than a regular file (a folder, FIFO
// or device). False when it is a regular file or cannot be looked at.
bool IsOtherThanRegular(const std::filesystem::path& path);
long Write(int fd, const char* bytes, std::size_t count);
long Read(int fd, char* bytes, std::size_t count);
// Flushes the file's bytes to the disk.
int Sync(int fd);
int Close(int fd);
// A stream over CreateNew's file, in binary mode (lines end in "\n" alone).
std::FILE* CreateNewStream(const std::filesystem::path& path);

// Renames `from` to `to`, replacing `to` if it exists, as one step: a reader
// sees the old file or the new one, never neither.
int Replace(const std::filesystem::path& from, const std::filesystem::path& to);
// A second name `to` for the file `from`; fails with EEXIST when `to` exists
// (it is never replaced), and with ENOTSUP where the filesystem has no links.
int HardLink(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes a file; a symbolic link is removed itself, never its target.
int Remove(const std::filesystem::path& path);
// Makes the renames done in `folder` survive a power cut (best effort).
void SyncFolder(const std::filesystem::path& folder);

// ---- places

enum class Place {
    Saves,  // what the player would miss: progress, settings (roaming on Windows)
    State,  // the log (local to the machine)
    Cache,  // what can be made again: the sound cache (local to the machine)
};
// The folder for `place`, shared by all programs ("~/.local/share",
// "%APPDATA%"); the game keeps its own folder inside it. Empty when the
// system gives none.
std::filesystem::path UserFolder(Place place);
// The running executable, or empty if the system cannot tell.
std::filesystem::path ExecutablePath();
// Whether a window can be opened at all: on X or Wayland a display must be
// named; on Windows there is always a desktop.
bool HaveDisplay();

// ---- time, process, command line

// `when` as local calendar time.
std::tm LocalTime(std::time_t when);
std::uint64_t ProcessId();
// The command line's arguments in UTF-8 (Windows passes them in UTF-16;
// `argv` there is in the legacy code page and is not used).
std::vector<std::string> Arguments(int argc, char** argv);
// A program started from a console prints its help and errors there. (A
// Windows GUI program has no console of its own: it takes its parent's.)
void UseParentConsole();

// ---- paths inside a folder

// Whether `name` is a resource path: a relative path of '/'-separated parts
// that stays inside the folder it is read from on every system: not empty,
// no root name ("C:", "//server/share") or root folder ("/", "\"), no ".."
// part, no backslash, colon or NUL, and no part that Windows takes for a
// device (CON, NUL, COM1... with any extension).
bool IsResourcePath(std::string_view name);

}  // namespace eng::sys
