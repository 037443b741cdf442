// Files that are not files, planted where the game reads one: a FIFO (its
// open waits for a writer) and a link to a device that never ends. POSIX
// systems only: Windows keeps neither in its folders (its devices are the
// reserved names, which the game's resource paths refuse; see
// tests/core/system_test.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32
inline constexpr bool kHaveFifosAndDevices = false;
inline bool MakeFifo(const std::filesystem::path&) {
    return false;
}
inline bool MakeDeviceLink(const std::filesystem::path&) {
    return false;
}
#else
inline constexpr bool kHaveFifosAndDevices = true;
inline bool MakeFifo(const std::filesystem::path& file) {
    return ::mkfifo(file.c_str(), 0644) == 0;
}
inline bool MakeDeviceLink(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_symlink("/dev/zero", file, ec);
    return !ec;
}
#endif

// Watches a FIFO while the game runs: a reader that opens it is met by a
// writer, which closes at once (so a blocked open goes on, reading
// nothing), and is counted.
class FifoWatch {
  public:
    explicit FifoWatch([[maybe_unused]] const std::filesystem::path& fifo) {
#ifndef _WIN32
        thread_ = std::thread([this, fifo] {
            while (!stop_) {
                int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++opened_;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
#endif
    }
    ~FifoWatch() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;
    int opened() const {
        return opened_;
    }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int> opened_{0};
    std::thread thread_;
};
