/*
 * Holds the ordered list of layer names in the current services and turns a name into its position
 * there, which sprites report as their layer index. Set and Reset replace the whole list, so an
 * index taken earlier may no longer match its layer.
 */
#include "engine/render/sorting.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"
#include "engine/core/services.h"

namespace eng {

struct store::Sorting {
    std::vector<std::string> names{"Background", "Default", "Foreground", "UI"};
};
store::Sorting& Services::sorting() {
    return Made(own_.sorting);
}
// The unknown names already warned of, once a thread.
struct store::SortingWarnings {
    std::set<std::string, std::less<>> warned;
};
store::SortingWarnings& Services::sortingWarnings() {
    return Made(thread_->sortingWarnings);
}

namespace {
std::vector<std::string>& List() {
    return Services::Current().sorting().names;
}
}  // namespace

const std::vector<std::string>& SortingLayers::Names() {
    return List();
}

void SortingLayers::Reset() {
    List() = {"Background", "Default", "Foreground", "UI"};
}

void SortingLayers::Set(std::vector<std::string> names) {
    List() = std::move(names);
}

int SortingLayers::Index(std::string_view name) {
    const auto& names = List();
    auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end()) return static_cast<int>(it - names.begin());
    if (Services::Current().sortingWarnings().warned.insert(std::string(name)).second)
        Log::Warn("RENDER", "unknown sorting layer '" + std::string(name) + "', using Default");
    // Searched for, since Set may have moved or dropped it: an unknown name gives 1 with the
    // built-in list, but 0 with {"Sky", "Ground"}.
    auto def = std::find(names.begin(), names.end(), "Default");
    return def != names.end() ? static_cast<int>(def - names.begin()) : 0;
}

}  // namespace eng
