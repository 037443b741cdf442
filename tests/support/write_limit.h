// Makes every write past `bytes` into any file fail (EFBIG) for one scope,
// like a disk that fills up part-way through a write. Works for a user who
// may write anywhere, unlike read-only folders.
#pragma once

#include <signal.h>
#include <sys/resource.h>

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
