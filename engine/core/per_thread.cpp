/*
 * Hands out process-wide indexes and keeps a list of cells per thread, where the value for an
 * index is made on first use.
 */
#include "engine/core/per_thread.h"

#include <atomic>
#include <vector>

namespace eng::detail {
namespace {

struct Cell {
    void* value = nullptr;
    void (*drop)(void*) = nullptr;
};

// Frees this thread's copies, newest first, when the thread ends.
struct Cells {
    std::vector<Cell> cells;
    ~Cells() {
        for (auto it = cells.rbegin(); it != cells.rend(); ++it)
            if (it->value) it->drop(it->value);
    }
};

}  // namespace

std::size_t NewPerThreadIndex() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void* PerThreadCell(std::size_t index, void* (*make)(), void (*drop)(void*)) {
    thread_local Cells mine;
    // The list grows to the highest index this thread has used; skipped cells stay null and are
    // passed over at thread end.
    if (index >= mine.cells.size()) mine.cells.resize(index + 1);
    Cell& c = mine.cells[index];
    if (!c.value) {
        c.value = make();
        c.drop = drop;
    }
    return c.value;
}

}  // namespace eng::detail
