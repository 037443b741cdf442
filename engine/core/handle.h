// Handles: links to scene objects and components that test empty once their
// target is destroyed. A handle is an index into the world's table plus a
// generation; destroying the target bumps the generation, so every handle to
// it stops resolving at once, although the memory is freed only at the end of
// the frame. Generations come from one process-wide counter, so a handle from
// an earlier world never resolves in a later one.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/per_thread.h"

namespace eng {

class Object;
class Component;

struct Id {
    std::uint32_t index = 0;
    std::uint32_t gen = 0;  // 0 never names a live target
    constexpr bool operator==(const Id&) const = default;
    constexpr explicit operator bool() const { return gen != 0; }
};

// Whether the object or component with this id still exists in the current world.
bool IsAlive(Id id);

namespace detail {
Object* ResolveObject(Id id);
Component* ResolveComponent(Id id);
[[noreturn]] void DereferencedEmptyHandle();
}  // namespace detail

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id_(target ? target->id() : Id{}) {}
    Handle(T& target) : id_(target.id()) {}

    // The target, or nullptr once it has been destroyed. The pointer is good
    // until the end of the current frame; never keep it longer.
    T* get() const {
        if constexpr (std::is_same_v<T, Object>) {
            return detail::ResolveObject(id_);
        } else {
            return static_cast<T*>(detail::ResolveComponent(id_));
        }
    }
    T* operator->() const { return get(); }
    // The target; an empty handle stops the program with a message (in every
    // build), rather than reading through a null pointer.
    T& operator*() const {
        T* t = get();
        if (!t) detail::DereferencedEmptyHandle();
        return *t;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return id_ == o.id_; }
    Id id() const { return id_; }
    void reset() { id_ = {}; }

  private:
    Id id_;
};

// A class-wide instance slot: filled by the first holder when empty. A slot
// whose holder was destroyed (with its scene) counts as empty. Declared as a
// plain static; its contents are per thread (PerThread), so worlds on
// different threads each have their own holder.
template <class T>
class Slot {
  public:
    // Takes the slot if it is empty; returns whether it did.
    bool FillIfEmpty(T* holder) {
        Handle<T>& h = handle_.get();
        if (h) return false;
        h = holder;
        return true;
    }
    void Set(T* holder) { handle_.get() = holder; }
    void Clear() { handle_->reset(); }
    T* get() const { return handle_->get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    PerThread<Handle<T>> handle_;
};

}  // namespace eng
