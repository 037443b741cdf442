#include "engine/core/services.h"

#include "engine/core/per_thread.h"

namespace eng {
namespace {

// The only per-thread variables of the engine's state: which services are
// current, and the thread's own for when no context is live. Reached only
// through the out-of-line calls below (see routine.h). The pointer needs no
// initialisation, so reading it costs one load. The thread's own services
// are a PerThread copy, freed as the thread ends on every system (see
// per_thread.cpp).
thread_local Services* t_current = nullptr;

Services& Own() {
    static PerThread<Services> own;
    return own.get();
}

}  // namespace

Services::Services() : Services(std::make_shared<ThreadWide>()) {}

Services::Services(std::shared_ptr<ThreadWide> thread) : thread_(std::move(thread)) {}

Services::~Services() = default;

std::unique_ptr<Services> Services::Inside(const Services& madeIn) {
    return std::unique_ptr<Services>(new Services(madeIn.thread_));
}

void Services::Renew() {
    own_ = {};
}

Services& Services::Current() {
    if (Services* s = t_current) return *s;
    return Own();
}

Services* Services::Enter(Services* s) {
    Services* before = t_current;
    t_current = s;
    return before;
}

}  // namespace eng
