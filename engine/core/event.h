// A notification with subscribers, like a C# event. Subscribers are keyed by
// their owner and a name so that one can unsubscribe a handler it added
// earlier. Handlers of owners that no longer exist are skipped and dropped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"

namespace eng {

struct EventKey {
    Id owner;
    std::string name;
    bool operator==(const EventKey&) const = default;
};

template <class... Args>
class Event {
  public:
    // Adds a handler; subscribers run in the order they subscribed. Adding the
    // same key twice adds it twice, as in C#.
    void Subscribe(EventKey key, std::function<void(Args...)> fn) {
        handlers_.push_back({std::move(key), std::move(fn)});
    }
    // Removes the most recent handler with that key, if any.
    void Unsubscribe(const EventKey& key) {
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (it->key == key) {
                handlers_.erase(std::next(it).base());
                return;
            }
        }
    }
    // Runs a snapshot of the handlers, so a handler may (un)subscribe freely.
    // Handlers whose owner is gone are dropped first and not run.
    void Raise(Args... args) {
        std::erase_if(handlers_,
                      [](const Entry& h) { return h.key.owner && !IsAlive(h.key.owner); });
        auto snapshot = handlers_;
        for (auto& h : snapshot) {
            if (h.key.owner && !IsAlive(h.key.owner)) continue;
            h.fn(args...);
        }
    }
    std::size_t count() const { return handlers_.size(); }

  private:
    struct Entry {
        EventKey key;
        std::function<void(Args...)> fn;
    };
    std::vector<Entry> handlers_;
};

}  // namespace eng
