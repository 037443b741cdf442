#include "engine/core/per_thread.h"

#include <pthread.h>

#include <atomic>
#include <vector>

namespace eng::detail {
namespace {

struct Cell {
    void* value = nullptr;
    void (*drop)(void*) = nullptr;
};

// One thread's copies, freed newest first when the thread ends.
struct Cells {
    std::vector<Cell> cells;
    ~Cells() {
        for (auto it = cells.rbegin(); it != cells.rend(); ++it)
            if (it->value) it->drop(it->value);
    }
};

// The thread's copies are owned through a thread key, whose destructor runs
// as the thread ends, rather than by a thread_local object with a destructor:
// with mingw-w64's threads the latter frees the variable's storage before
// the destructor runs, corrupting the heap as each thread ends. A plain
// pointer (no destructor) keeps the usual lookup one load.
thread_local Cells* t_cells = nullptr;

void DropCells(void* p) {
    t_cells = nullptr;
    delete static_cast<Cells*>(p);
}

pthread_key_t Key() {
    static const pthread_key_t key = [] {
        pthread_key_t k{};
        pthread_key_create(&k, &DropCells);
        return k;
    }();
    return key;
}

Cells& Mine() {
    if (Cells* c = t_cells) return *c;
    auto* c = new Cells();
    pthread_setspecific(Key(), c);
    t_cells = c;
    return *c;
}

}  // namespace

std::size_t NewPerThreadIndex() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void* PerThreadCell(std::size_t index, void* (*make)(), void (*drop)(void*)) {
    Cells& mine = Mine();
    if (index >= mine.cells.size()) mine.cells.resize(index + 1);
    Cell& c = mine.cells[index];
    if (!c.value) {
        // `make` may itself reach per-thread copies and grow the list.
        void* value = make();
        Cell& now = Mine().cells[index];
        now.value = value;
        now.drop = drop;
        return value;
    }
    return c.value;
}

}  // namespace eng::detail
