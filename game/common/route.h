// A call from a service into a screen above it, whose type the service may
// not name (folders include only the folders below them): the screen fills
// the route when it wakes, the service calls it. Like an instance slot, a
// route is declared as a plain static, its contents are per thread, the
// first holder fills it while it is empty, and it counts as empty once its
// holder is gone.
//
//   static Route<float> Music;                                  // the service
//   SoundManager::Music.FillIfEmpty(this, &MenuHandler::SetMusicVolume);  // the screen's Awake
//   SoundManager::Music(0.5f);                                  // false when empty
#pragma once

#include <functional>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/per_thread.h"

namespace game {

template <class... Args>
class Route {
  public:
    // Takes the route for `holder` if it is empty; returns whether it did.
    template <class T>
    bool FillIfEmpty(T* holder, void (T::*fn)(Args...)) {
        Entry& e = entry_.get();
        if (e.holder) return false;
        e.holder = holder;
        eng::Handle<T> h(holder);
        e.call = [h, fn](Args... args) {
            if (T* t = h.get()) (t->*fn)(args...);
        };
        return true;
    }
    explicit operator bool() const { return static_cast<bool>(entry_->holder); }
    // Calls the holder; false, and nothing called, when the route is empty.
    bool operator()(Args... args) const {
        const Entry& e = entry_.get();
        if (!e.holder) return false;
        auto call = e.call;  // the call may leave the route to another holder
        call(std::forward<Args>(args)...);
        return true;
    }

  private:
    struct Entry {
        eng::Handle<eng::Component> holder;
        std::function<void(Args...)> call;
    };
    eng::PerThread<Entry> entry_;
};

}  // namespace game
