#include "engine/core/component.h"

#include "engine/core/world.h"

namespace eng {

void Component::SetEnabled(bool enabled) {
    if (dead_ || enabled_ == enabled) return;
    enabled_ = enabled;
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
