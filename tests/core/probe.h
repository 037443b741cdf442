// A component that writes its hooks into a shared journal, for lifecycle tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace coretest {

// A static inside an inline function is one object for the whole program, so test files that
// include this header share a single journal.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public eng::Component {
    PLONK_COMPONENT(Probe)
  public:
    // Read each time a hook runs, so a new label affects later entries and leaves written ones as
    // they were.
    std::string label = "p";
    void Awake() override { Journal().push_back(label + ".Awake"); }
    void Start() override { Journal().push_back(label + ".Start"); }
    void Update() override { Journal().push_back(label + ".Update"); }
    void OnDestroy() override { Journal().push_back(label + ".OnDestroy"); }
};

// Counts whole entries, so "a.Start" does not match "aa.Start".
inline int Count(const std::string& entry) {
    int n = 0;
    for (auto& e : Journal()) n += e == entry;
    return n;
}

constexpr double kDt = 1.0 / 60.0;

}  // namespace coretest
