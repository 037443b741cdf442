#include "engine/storage/file_io.h"
#include "engine/core/services.h"
#include "engine/core/system.h"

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
    std::mt19937_64 generator{std::random_device{}() ^ (sys::ProcessId() << 32)};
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

// A temporary file of our own beside `path`: a fresh random name, created
// exclusively (never following a symbolic link, nor opening an existing
// file). Returns the descriptor, or -1 with errno set.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& tmp) {
    std::mt19937_64& gen = Services::Current().tempNames().generator;
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = ".tmp-";
        for (int i = 0; i < 6; ++i) suffix += kChars[gen() % (sizeof(kChars) - 1)];
        tmp = path;
        tmp += suffix;
        int fd = sys::CreateNew(tmp);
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
        long n = sys::Write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            SetError(error, ErrnoText("cannot write", tmp));
            sys::Close(fd);
            sys::Remove(tmp);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (sys::Sync(fd) != 0) {
        SetError(error, ErrnoText("cannot flush", tmp));
        sys::Close(fd);
        sys::Remove(tmp);
        return false;
    }
    if (sys::Close(fd) != 0) {
        SetError(error, ErrnoText("cannot close", tmp));
        sys::Remove(tmp);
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
    if (sys::IsOtherThanRegular(path)) {
        SetError(error, "cannot read " + path.string() + ": not a regular file");
        return false;
    }
    int fd = sys::OpenToRead(path);
    if (fd < 0) {
        SetError(error, ErrnoText("cannot open", path));
        return false;
    }
    std::uint64_t size = 0;
    if (!sys::IsRegular(fd, size)) {
        if (errno == EINVAL)
            SetError(error, "cannot read " + path.string() + ": not a regular file");
        else
            SetError(error, ErrnoText("cannot read", path));
        sys::Close(fd);
        return false;
    }
    const std::string tooBig =
        "cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes";
    if (size > maxBytes) {
        SetError(error, tooBig);
        sys::Close(fd);
        return false;
    }
    // Read to the end rather than trust the size: the file may be growing.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > maxBytes) break;
            bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
        }
        long n = sys::Read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetError(error, ErrnoText("cannot read", path));
            sys::Close(fd);
            return false;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    sys::Close(fd);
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
    if (sys::Replace(tmp, path) != 0) {
        SetError(error, ErrnoText("cannot replace", path));
        sys::Remove(tmp);
        return false;
    }
    sys::SyncFolder(path.parent_path());
    return true;
}

std::filesystem::path KeepAside(const std::filesystem::path& path) {
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path aside = path;
        aside += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(aside, ec) || ec) continue;
        // A link, then a removal, rather than a rename: the link fails if another
        // process took the name in between, so a kept file is never replaced.
        if (sys::HardLink(path, aside) != 0) {
            if (errno == EEXIST) continue;
            // Filesystems without hard links: a plain rename is the best we have.
            if (sys::Replace(path, aside) != 0) return {};
            return aside;
        }
        sys::Remove(path);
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
        // A link never replaces an existing name, so an earlier copy stays.
        if (sys::HardLink(tmp, aside) == 0) {
            sys::Remove(tmp);
            sys::SyncFolder(path.parent_path());
            return aside;
        }
        if (errno == EEXIST) continue;
        // No hard links here: take the name if it is still free.
        std::error_code ec;
        if (std::filesystem::exists(aside, ec) || ec) continue;
        if (sys::Replace(tmp, aside) == 0) return aside;
        break;
    }
    sys::Remove(tmp);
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
        // Removes a symbolic link itself, never what it points at.
        if (sys::Remove(it->path()) == 0) ++removed;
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
