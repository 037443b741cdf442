// Sorting layers: drawing goes layer by layer in list order, then by order in
// layer, then by creation order. The list can be replaced (before drawing).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SortingLayers {
  public:
    // Default: "Background", "Default", "Foreground", "UI".
    static const std::vector<std::string>& Names();
    static void Set(std::vector<std::string> names);
    // Back to the default list.
    static void Reset();
    // Position of the layer in the list; an unknown name warns once and
    // counts as "Default" (or 0 when there is no such layer).
    static int Index(std::string_view name);
};

}  // namespace eng
