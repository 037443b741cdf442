// The bytes the heap holds for the program right now, to compare before and
// after some work: exact under AddressSanitizer, glibc's count otherwise;
// nullopt where neither is known.
#pragma once

#include <cstddef>
#include <optional>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLONK_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLONK_TEST_ASAN 1
#endif

#if defined(PLONK_TEST_ASAN)
// From the sanitizer's runtime (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

inline std::optional<std::size_t> HeapInUse() {
#if defined(PLONK_TEST_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return std::nullopt;
#endif
}
