#include "engine/render/sorting.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"

namespace eng {

namespace {
std::vector<std::string>& List() {
    thread_local std::vector<std::string> names{"Background", "Default", "Foreground", "UI"};
    return names;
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
    thread_local std::set<std::string, std::less<>> warned;
    if (warned.insert(std::string(name)).second)
        Log::Warn("RENDER", "unknown sorting layer '" + std::string(name) + "', using Default");
    auto def = std::find(names.begin(), names.end(), "Default");
    return def != names.end() ? static_cast<int>(def - names.begin()) : 0;
}

}  // namespace eng
