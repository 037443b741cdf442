// Makes every write past `bytes` into any file fail (EFBIG) for one scope,
// like a disk that fills up part-way through a write. Works for a user who
// may write anywhere, unlike read-only folders.
#pragma once

#ifdef _WIN32
// Windows has no limit of the kind: its full disks are a real volume's (or a
// quota's), which a test cannot make. Tests that need one skip there.
inline constexpr bool kHaveWriteLimit = false;
class ScopedWriteLimit {
  public:
    explicit ScopedWriteLimit(unsigned long long) {}
};
#else
#include <signal.h>
#include <sys/resource.h>

inline constexpr bool kHaveWriteLimit = true;
class ScopedWriteLimit {
  public:
    explicit ScopedWriteLimit(rlim_t bytes) {
        old_signal_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedWriteLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, old_signal_);
    }
    ScopedWriteLimit(const ScopedWriteLimit&) = delete;
    ScopedWriteLimit& operator=(const ScopedWriteLimit&) = delete;

  private:
    rlimit old_{};
    sighandler_t old_signal_ = SIG_DFL;
};
#endif
