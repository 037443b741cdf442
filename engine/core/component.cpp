/*
 * Numbers component classes for the cast table and passes enabling, coroutines and delayed calls
 * on to the object's world. Delayed calls are themselves coroutines of the component, so
 * StopAllCoroutines covers them as well.
 */
#include "engine/core/component.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/core/services.h"
#include "engine/core/world.h"

namespace eng {

namespace detail {
int ComponentClassIndex(const Component& c) {
    // The thread's copy first, so that attaching rarely takes the lock.
    std::unordered_map<std::type_index, int>& local = Services::Current().componentClasses();
    std::type_index type(typeid(c));
    if (auto it = local.find(type); it != local.end()) return it->second;
    static std::mutex mutex;
    static std::unordered_map<std::type_index, int> shared;
    int index;
    {
        std::lock_guard lock(mutex);
        // size() is read before the insert, so a new class gets the next number, counting from 0,
        // and a known one keeps its own.
        index = shared.emplace(type, static_cast<int>(shared.size())).first->second;
    }
    local.emplace(type, index);
    return index;
}
}  // namespace detail

void Component::Update() {
    // An override that calls this base version gets marked too.
    noUpdate_ = true;
    object_->world().OnNoUpdate();
}

void Component::SetEnabled(bool enabled) {
    if (dead_ || enabled_ == enabled) return;
    // The flag changes first, so the world sees the new state in both calls below.
    enabled_ = enabled;
    object_->world().OnComponentChanged(*object_);
    if (enabled) object_->world().OnEnabled(*this);
}

RoutineId Component::StartCoroutine(Routine routine) {
    return object_->world().StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
    object_->world().StopRoutine(id);
}

void Component::StopAllCoroutines() {
    object_->world().StopRoutines(id_);
}

namespace {
// fn is taken by value so that it lives in the coroutine frame across the wait.
Routine InvokeOnce(std::function<void()> fn, double delay) {
    co_await Wait(delay);
    fn();
}
Routine InvokeEvery(std::function<void()> fn, double delay, double rate) {
    co_await Wait(delay);
    for (;;) {
        fn();
        co_await Wait(rate);
    }
}
}  // namespace

void Component::Invoke(std::function<void()> fn, double delay) {
    StartCoroutine(InvokeOnce(std::move(fn), delay));
}

void Component::InvokeRepeating(std::function<void()> fn, double delay, double rate) {
    StartCoroutine(InvokeEvery(std::move(fn), delay, rate));
}

}  // namespace eng
