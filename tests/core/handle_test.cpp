#include "engine/core/handle.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace {

// Reading through an empty handle stops with a message, in every build,
// instead of going on with a null reference.
TEST(HandleDeathTest, DereferencingAnEmptyHandleStopsWithAMessage) {
    eng::World world;
    eng::Object& o = world.CreateObject("gone");
    eng::Handle<eng::Object> h(o);
    EXPECT_EQ(&*h, &o);
    world.Destroy(o);
    EXPECT_DEATH((void)*h, "a handle to a destroyed or missing object was dereferenced");
    EXPECT_DEATH((void)*eng::Handle<eng::Object>{}, "dereferenced");
}

}  // namespace
