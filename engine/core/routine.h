// Routines: timed sequences written as C++20 coroutines.
//
//   eng::Routine Pig::SetParticle() {
//       ...
//       co_await eng::Wait(0.8);
//       ...
//   }
//   StartCoroutine(SetParticle());
//
// A routine belongs to the component that started it and stops when that
// component or its object is destroyed or its object is switched off. Its
// first step runs inside StartCoroutine; after that it resumes in the world's
// routine phase (Wait, NextFrame) or at the end of the frame (EndOfFrame).
// A wait started in frame F resumes no earlier than frame F + 1; Wait(0)
// resumes in frame F + 1. Capture by value: a routine outlives the call
// that started it.
//
// Per-thread state: GCC 12 can lose a per-thread variable's address across a
// suspension (the address computed before a co_await is used after it, even
// when inlining brings the access in from another function). So none is ever
// named in a header: the engine's state sits in its services (services.h),
// reached through an out-of-line call, and the class-wide instance slots are
// PerThread values (per_thread.h), reached the same way. A routine may then
// use them freely, at every optimisation level.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace eng {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double remaining = 0;
        long long startFrame = 0;
        bool done = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using handle_type = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(handle_type h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    handle_type release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    handle_type h_;
};

namespace detail {
// The frame now running; between frames, the one that has just ended.
long long CurrentFrame();

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const noexcept {
        auto& p = h.promise();
        p.wait = kind;
        p.remaining = seconds;
        p.startFrame = CurrentFrame();
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time.
inline detail::WaitAwaiter Wait(double seconds) {
    return {WaitKind::Seconds, seconds < 0 ? 0 : seconds};
}
// Resumes in the next frame's routine phase.
inline detail::WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0};
}
// Resumes after the frame has been drawn.
inline detail::WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

// Identifies a started routine, to stop it.
struct RoutineId {
    unsigned long long serial = 0;
    explicit operator bool() const { return serial != 0; }
};

}  // namespace eng
