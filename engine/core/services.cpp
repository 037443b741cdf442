#include "engine/core/services.h"

namespace eng {
namespace {

// The only per-thread variables of the engine's state: which services are
// current, and the thread's own for when no context is live. Reached only
// through the out-of-line calls below (see routine.h).
struct ThreadServices {
    Services own;
    Services* current = nullptr;
};

ThreadServices& Mine() {
    thread_local ThreadServices mine;
    return mine;
}

}  // namespace

Services::Services() : Services(std::make_shared<ThreadWide>()) {}

Services::Services(std::shared_ptr<ThreadWide> thread) : thread_(std::move(thread)) {}

Services::~Services() = default;

std::unique_ptr<Services> Services::Inside(const Services& madeIn) {
    return std::unique_ptr<Services>(new Services(madeIn.thread_));
}

Services& Services::Current() {
    ThreadServices& m = Mine();
    return m.current ? *m.current : m.own;
}

Services* Services::Enter(Services* s) {
    ThreadServices& m = Mine();
    Services* before = m.current;
    m.current = s;
    return before;
}

}  // namespace eng
