// A value with one copy per thread, declared as an ordinary static:
//
//   static eng::PerThread<Tally> tally;    // in a class or a .cpp
//   tally->count += 1;                     // this thread's copy
//
// Each thread's copy is made on its first use and destroyed when the thread
// ends. The copy is always reached through an out-of-line call, never
// through a thread_local in the caller's own body: GCC 12 can lose a
// thread_local's address across a coroutine suspension (see routine.h), so
// routines read per-thread state only this way, at every optimisation level.
#pragma once

#include <cstddef>

namespace eng {

namespace detail {
// A fresh index for one PerThread object (taken at static initialisation).
std::size_t NewPerThreadIndex();
// The calling thread's copy number `index`, made by `make` on first use and
// freed by `drop` when the thread ends.
void* PerThreadCell(std::size_t index, void* (*make)(), void (*drop)(void*));
}  // namespace detail

template <class T>
class PerThread {
  public:
    PerThread() : index_(detail::NewPerThreadIndex()) {}
    PerThread(const PerThread&) = delete;
    PerThread& operator=(const PerThread&) = delete;

    T& get() const { return *static_cast<T*>(detail::PerThreadCell(index_, &Make, &Drop)); }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }

  private:
    static void* Make() { return new T(); }
    static void Drop(void* p) { delete static_cast<T*>(p); }

    std::size_t index_;
};

}  // namespace eng
