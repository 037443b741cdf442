// The Windows forms of engine/core/system.h. Paths go to the system as
// UTF-16 (std::filesystem::path holds them so), never through the legacy
// code page.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: these depend on it.
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <process.h>
#include <shellapi.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "engine/core/system.h"

namespace eng::sys {

namespace fs = std::filesystem;

namespace {
// errno for the last Windows error, so that callers read one kind of error.
int ErrnoOf(DWORD error) {
    // Several Windows codes fold into one errno value, and any code not listed becomes EIO. A hard
    // link across volumes, for example, fails with ERROR_NOT_SAME_DEVICE and reaches the caller as
    // ENOTSUP, the value the POSIX form gives for EXDEV.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_SAME_DEVICE:
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
        case ERROR_TOO_MANY_LINKS:
            return ENOTSUP;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return EINVAL;
        default:
            return EIO;
    }
}

// Call it straight after the failed call: another system call in between may replace the last
// error.
int Failed() {
    errno = ErrnoOf(GetLastError());
    return -1;
}
}  // namespace

int CreateNew(const fs::path& path) {
    // _O_EXCL creates a new file or fails; Windows opens no link in its place
    // (a symbolic link counts as an existing name).
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

int OpenToRead(const fs::path& path) {
    // Text mode would turn CR LF into LF and stop at Ctrl-Z, so the bytes read would not add up to
    // the size IsRegular reports.
    return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool IsRegular(int fd, std::uint64_t& size) {
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) return false;
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        errno = EINVAL;
        return false;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool IsOtherThanRegular(const fs::path& path) {
    struct _stat64 st {};
    return ::_wstat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFMT) != _S_IFREG;
}

long Write(int fd, const char* bytes, std::size_t count) {
    // _write takes an unsigned count and returns an int, so one call handles at most 1 GiB (1u <<
    // 30). A 3 GiB request writes 1 GiB or less, and the caller goes on from the returned count.
    // The minimum is taken before the cast, otherwise 4 GiB would wrap to 0.
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30));
    return ::_write(fd, bytes, n);
}

long Read(int fd, char* bytes, std::size_t count) {
    // Capped as in Write, so a result below count does not mean the end of the file; 0 does, when
    // count is not 0.
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30));
    return ::_read(fd, bytes, n);
}

int Sync(int fd) {
    return ::_commit(fd);
}

int Close(int fd) {
    return ::_close(fd);
}

std::FILE* CreateNewStream(const fs::path& path) {
    const int fd = CreateNew(path);
    if (fd < 0) return nullptr;
    // The b keeps the stream in binary mode like its descriptor, so newlines are written
    // unchanged.
    std::FILE* f = ::_fdopen(fd, "wb");
    if (!f) {
        // Closing the descriptor may change errno, so the reason for the failed _fdopen is put
        // back afterwards.
        const int e = errno;
        ::_close(fd);
        errno = e;
    }
    return f;
}

int Replace(const fs::path& from, const fs::path& to) {
    // The C runtime's rename does not replace; write-through returns only
    // once the move is on the disk.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return Failed();
}

int HardLink(const fs::path& from, const fs::path& to) {
    // CreateHardLinkW takes the new name first, the reverse of this function's order.
    if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) return 0;
    return Failed();
}

int Remove(const fs::path& path) {
    if (DeleteFileW(path.c_str())) return 0;
    return Failed();
}

// Replace writes through: nothing is left to flush.
void SyncFolder(const fs::path&) {}

namespace {
fs::path KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    fs::path folder;
    // KF_FLAG_CREATE makes the folder if it is missing. On failure folder stays empty, which tells
    // the caller there is none.
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &wide))) folder = wide;
    // The buffer must be released whether or not the call succeeded; a null pointer is accepted.
    CoTaskMemFree(wide);
    return folder;
}
}  // namespace

fs::path UserFolder(Place place) {
    switch (place) {
        case Place::Saves:
            return KnownFolder(FOLDERID_RoamingAppData);
        case Place::State:
        // State and Cache share one folder here, unlike the POSIX form, so names used under the
        // two must not clash.
        case Place::Cache:
            return KnownFolder(FOLDERID_LocalAppData);
    }
    return {};
}

fs::path ExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A path that does not fit is cut and n equals the buffer size, so only a smaller n proves
        // it whole. The buffer starts at MAX_PATH (260) and doubles to 520, 1040 and so on; n
        // excludes the terminating null.
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool HaveDisplay() {
    return true;
}

std::tm LocalTime(std::time_t when) {
    std::tm tm{};
    ::localtime_s(&tm, &when);
    return tm;
}

std::uint64_t ProcessId() {
    return GetCurrentProcessId();
}

std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    // argv arrives in the legacy code page and may have lost characters, so the UTF-16 command
    // line is split again. argv serves only when that fails.
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // A length of -1 includes the terminating null in the count: "abc" gives n = 4 and a
        // string of 3. A failed conversion gives 0 and an empty argument, so later arguments keep
        // their positions.
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(n > 0 ? static_cast<std::size_t>(n - 1) : 0, '\0');
        // Writes n bytes, the last being a null that lands on the string's own terminator.
        if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
        out.push_back(std::move(arg));
    }
    // The pointer array and its strings are one block, so a single LocalFree releases them, after
    // the last use of wide.
    LocalFree(wide);
    return out;
}

void UseParentConsole() {
    // Output already going somewhere (a pipe, a file) stays there.
    const bool outSet = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
    const bool errSet = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN;
    if (outSet && errSet) return;
    // Fails when the parent has no console, and the streams then stay as they were.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // Attaching does not connect the C streams, so each unset one is reopened on the console.
    // Without buffering, text appears as soon as it is written.
    if (!outSet && std::freopen("CONOUT$", "w", stdout)) setvbuf(stdout, nullptr, _IONBF, 0);
    if (!errSet && std::freopen("CONOUT$", "w", stderr)) setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace eng::sys
