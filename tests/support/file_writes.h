// The names of the files renamed into a folder, in order, as the system
// reports them (inotify; on Windows, ReadDirectoryChangesW): the last step of
// every crash-safe write, so each name stands for one whole write of that
// file.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// Old names that windows.h still defines, and tests use for variables.
#undef far
#undef near

class FileWrites {
  public:
    explicit FileWrites(const std::filesystem::path& folder)
        : dir_(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED,
                           nullptr)),
          event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (dir_ != INVALID_HANDLE_VALUE) Arm();
    }
    ~FileWrites() {
        if (dir_ != INVALID_HANDLE_VALUE) {
            CancelIo(dir_);
            DWORD n = 0;
            GetOverlappedResult(dir_, &overlapped_, &n, TRUE);
            CloseHandle(dir_);
        }
        CloseHandle(event_);
    }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    bool watching() const { return dir_ != INVALID_HANDLE_VALUE && armed_; }

    // Every write reported so far, oldest first.
    const std::vector<std::string>& Names() {
        for (;;) {
            if (!armed_) break;
            // The system may report a little after the rename returned.
            if (WaitForSingleObject(event_, 200) != WAIT_OBJECT_0) break;
            DWORD n = 0;
            if (!GetOverlappedResult(dir_, &overlapped_, &n, FALSE)) break;
            for (DWORD at = 0; n > 0 && at < n;) {
                const auto* e = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
                if (e->Action == FILE_ACTION_RENAMED_NEW_NAME) {
                    const std::wstring wide(e->FileName, e->FileNameLength / sizeof(WCHAR));
                    names_.push_back(std::filesystem::path(wide).string());
                }
                if (e->NextEntryOffset == 0) break;
                at += e->NextEntryOffset;
            }
            Arm();
        }
        return names_;
    }
    long Count(const std::string& name) {
        const auto& all = Names();
        return std::count(all.begin(), all.end(), name);
    }

  private:
    void Arm() {
        ResetEvent(event_);
        overlapped_ = {};
        overlapped_.hEvent = event_;
        armed_ = ReadDirectoryChangesW(dir_, buffer_, sizeof buffer_, FALSE,
                                       FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped_,
                                       nullptr) != 0;
    }

    HANDLE dir_;
    HANDLE event_;
    OVERLAPPED overlapped_{};
    bool armed_ = false;
    alignas(DWORD) char buffer_[64 * 1024];
    std::vector<std::string> names_;
};
#else
#include <sys/inotify.h>
#include <unistd.h>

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
#endif
