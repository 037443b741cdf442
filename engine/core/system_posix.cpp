// The POSIX forms of engine/core/system.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "engine/core/system.h"

namespace eng::sys {

namespace fs = std::filesystem;

// Wraps the system's file calls, environment lookups and process queries. The file calls report
// failure by -1, false or a null stream and leave the reason in errno, while the folder and
// executable lookups give an empty path. A descriptor from CreateNew or OpenToRead belongs to the
// caller, who hands it to IsRegular, Read, Write and Sync and ends with Close. CreateNew refuses a
// name that already exists, even a dangling link, so CreateNewStream, built on it, cannot truncate
// an existing file.
int CreateNew(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

int OpenToRead(const fs::path& path) {
    // Without O_NONBLOCK, opening a pipe that has no writer would wait; this way it returns and
    // IsRegular can turn the descriptor down.
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Asks about the open descriptor, so the answer holds even if the path is replaced meanwhile. size
// is written only on success.
bool IsRegular(int fd, std::uint64_t& size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        // fstat succeeded and set no error, so the refusal needs its own errno.
        errno = EINVAL;
        return false;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// False also when stat fails, as for a missing path. Links are followed: a link to a folder gives
// true.
bool IsOtherThanRegular(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

long Write(int fd, const char* bytes, std::size_t count) {
    return static_cast<long>(::write(fd, bytes, count));
}

long Read(int fd, char* bytes, std::size_t count) {
    return static_cast<long>(::read(fd, bytes, count));
}

int Sync(int fd) {
    return ::fsync(fd);
}

int Close(int fd) {
    return ::close(fd);
}

std::FILE* CreateNewStream(const fs::path& path) {
    const int fd = CreateNew(path);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) {
        // close may overwrite errno, and the caller needs the reason fdopen failed.
        const int e = errno;
        ::close(fd);
        errno = e;
    }
    return f;
}

int Replace(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str());
}

int HardLink(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return 0;
    // Folds the ways a filesystem refuses links into one value; others, such as EEXIST, pass
    // unchanged.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV) errno = ENOTSUP;
    return -1;
}

int Remove(const fs::path& path) {
    return ::unlink(path.c_str());
}

// Some filesystems refuse fsync on a folder: then there is nothing more to do.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {
// An XDG base folder: the variable when it holds an absolute path (as the
// XDG rules ask), else the usual place under the home folder.
fs::path XdgFolder(const char* variable, const fs::path& underHome) {
    // With HOME=/home/u and XDG_DATA_HOME unset or relative, Saves becomes /home/u/.local/share.
    if (const char* v = std::getenv(variable); v && v[0] == '/') return v;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0') return home / underHome;
    return {};
}
}  // namespace

fs::path UserFolder(Place place) {
    switch (place) {
        case Place::Saves:
            return XdgFolder("XDG_DATA_HOME", fs::path(".local") / "share");
        case Place::State:
            return XdgFolder("XDG_STATE_HOME", fs::path(".local") / "state");
        case Place::Cache:
            return XdgFolder("XDG_CACHE_HOME", ".cache");
    }
    return {};
}

fs::path ExecutablePath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

bool HaveDisplay() {
    // A variable that is set but empty counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

std::tm LocalTime(std::time_t when) {
    std::tm tm{};
    ::localtime_r(&when, &tm);
    return tm;
}

std::uint64_t ProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseParentConsole() {}

}  // namespace eng::sys
