#include "engine/storage/file_io.h"
#include "engine/core/services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <system_error>

namespace eng {

// The names of temporary files: a generator of the thread's own, so that
// threads writing beside one another never draw the same name.
struct store::TempNames {
    std::mt19937_64 generator{std::random_device{}() ^
                              (static_cast<std::uint64_t>(::getpid()) << 32)};
};
store::TempNames& Services::tempNames() {
    return Made(thread_->tempNames);
}

namespace {

std::string ErrnoText(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Makes a finished rename survive a power cut; best effort, since some
// filesystems refuse fsync on a directory.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary file of our own beside `path`: a fresh random name, created
// exclusively (O_EXCL never follows a symbolic link, nor opens an existing
// file). Returns the descriptor, or -1 with errno set.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& tmp) {
    std::mt19937_64& gen = Services::Current().tempNames().generator;
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = ".tmp-";
        for (int i = 0; i < 6; ++i) suffix += kChars[gen() % (sizeof(kChars) - 1)];
        tmp = path;
        tmp += suffix;
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes, flushes and closes; on failure the temporary file is removed.
bool WriteAndClose(int fd, const std::filesystem::path& tmp, std::string_view bytes,
                   std::string* error) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            SetError(error, ErrnoText("cannot write", tmp));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        SetError(error, ErrnoText("cannot flush", tmp));
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        SetError(error, ErrnoText("cannot close", tmp));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool ReadFile(const std::filesystem::path& path, std::string& out, std::string* error,
              std::size_t maxBytes) {
    out.clear();
    // Anything but a regular file is turned away before it is opened (a
    // FIFO's open waits for a writer; a device may never end); checked again
    // on what was opened, in case it was swapped in between. Non-blocking,
    // so that even then the open returns at once.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        SetError(error, "cannot read " + path.string() + ": not a regular file");
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, ErrnoText("cannot open", path));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        SetError(error, ErrnoText("cannot read", path));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        SetError(error, "cannot read " + path.string() + ": not a regular file");
        ::close(fd);
        return false;
    }
    const std::string tooBig =
        "cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        SetError(error, tooBig);
        ::close(fd);
        return false;
    }
    // Read to the end rather than trust the size: the file may be growing.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > maxBytes) break;
            bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
        }
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetError(error, ErrnoText("cannot read", path));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (have > maxBytes) {
        SetError(error, tooBig);
        return false;
    }
    bytes.resize(have);
    out = std::move(bytes);
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error) {
    std::filesystem::path tmp;
    int fd = CreateTemporary(path, tmp);
    if (fd < 0) {
        SetError(error, ErrnoText("cannot create", tmp));
        return false;
    }
    if (!WriteAndClose(fd, tmp, bytes, error)) return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        SetError(error, ErrnoText("cannot replace", path));
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

std::filesystem::path KeepAside(const std::filesystem::path& path) {
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path aside = path;
        aside += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(aside, ec) || ec) continue;
        // link() + unlink() rather than rename(): link fails if another
        // process took the name in between, so a kept file is never replaced.
        if (::link(path.c_str(), aside.c_str()) != 0) {
            if (errno == EEXIST) continue;
            // Filesystems without hard links: a plain rename is the best we have.
            if (::rename(path.c_str(), aside.c_str()) != 0) return {};
            return aside;
        }
        ::unlink(path.c_str());
        return aside;
    }
    return {};
}

std::filesystem::path KeepCopyAside(const std::filesystem::path& path) {
    std::string bytes;
    if (!ReadFile(path, bytes)) return {};
    return KeepBytesAside(path, bytes);
}

std::filesystem::path KeepBytesAside(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path tmp;
    int fd = CreateTemporary(path, tmp);
    if (fd < 0 || !WriteAndClose(fd, tmp, bytes, nullptr)) return {};
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path aside = path;
        aside += ".corrupt-" + std::to_string(n);
        // link() never replaces an existing name, so an earlier copy stays.
        if (::link(tmp.c_str(), aside.c_str()) == 0) {
            ::unlink(tmp.c_str());
            SyncFolder(path.parent_path());
            return aside;
        }
        if (errno == EEXIST) continue;
        // No hard links here: take the name if it is still free.
        std::error_code ec;
        if (std::filesystem::exists(aside, ec) || ec) continue;
        if (::rename(tmp.c_str(), aside.c_str()) == 0) return aside;
        break;
    }
    ::unlink(tmp.c_str());
    return {};
}

namespace {

// Removes the entries of `folder` whose names `stale` picks.
template <class Picks>
int RemoveEntries(const std::filesystem::path& folder, Picks stale) {
    std::error_code ec;
    int removed = 0;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!stale(it->path().filename().string())) continue;
        // unlink() removes a symbolic link itself, never what it points at.
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

// "<base>" itself or "<base>-<anything>".
bool TemporaryName(std::string_view name, std::string_view base) {
    if (!name.starts_with(base)) return false;
    return name.size() == base.size() || name[base.size()] == '-';
}

}  // namespace

int RemoveStaleTemporaries(const std::filesystem::path& file) {
    const std::string base = file.filename().string() + ".tmp";
    return RemoveEntries(file.parent_path(),
                         [&](const std::string& name) { return TemporaryName(name, base); });
}

int RemoveStaleTemporariesIn(const std::filesystem::path& folder, std::string_view suffix) {
    const std::string marker = std::string(suffix) + ".tmp";
    return RemoveEntries(folder, [&](const std::string& name) {
        std::size_t at = name.rfind(marker);
        return at != std::string::npos && at > 0 &&
               TemporaryName(std::string_view(name).substr(at), marker);
    });
}

}  // namespace eng
