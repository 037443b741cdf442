// The names of the files renamed into a folder, in order, as the kernel
// reports them (inotify): the last step of every crash-safe write, so each
// name stands for one whole write of that file.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class FileWrites {
  public:
    explicit FileWrites(const std::filesystem::path& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // Both ends of each rename: the kernel merges identical events in a
        // row, so renames onto one name must be kept apart by their sources.
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~FileWrites() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    bool watching() const { return fd_ >= 0; }

    // Every write reported so far, oldest first.
    const std::vector<std::string>& Names() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((e->mask & IN_MOVED_TO) && e->len > 0) names_.emplace_back(e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return names_;
    }
    long Count(const std::string& name) {
        const auto& all = Names();
        return std::count(all.begin(), all.end(), name);
    }

  private:
    int fd_;
    std::vector<std::string> names_;
};
