// The scene tree as JSON, for --dump and tests.
//
// DumpWorld gives a list with one entry per live root object, in creation
// order; each entry (DumpObject) is
//   {"name", "tag", "active" (its own flag), "activeInHierarchy",
//    "position": [x, y, z] (world), "rotation": degrees about z (world),
//    "anchoredPosition": [x, y, z] and "size": [w, h] (rects only),
//    "components": [{"type", "enabled", <every registered field by name>}],
//    "children": [ ... ]}
// Numbers are written in their shortest exact float form (0.1, not
// 0.10000000149011612).
#pragma once

#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace eng {

Json DumpObject(const Object& o);
Json DumpWorld(const World& world);

}  // namespace eng
