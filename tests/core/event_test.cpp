/*
 * Subscribes handlers under object ids and checks that Raise passes over and removes those whose
 * owner was destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

TEST(Event, HandlersOfAnOwnerThatIsGoneAreDroppedAndNotRun) {
    World w;
    Object& kept = w.CreateObject("kept");
    Object& gone = w.CreateObject("gone");
    Event<int> e;
    std::vector<std::string> heard;
    e.Subscribe({kept.id(), "a"}, [&](int v) { heard.push_back("kept " + std::to_string(v)); });
    e.Subscribe({gone.id(), "a"}, [&](int v) { heard.push_back("gone " + std::to_string(v)); });
    // An empty id ties this handler to no object, so destroying objects cannot drop it.
    e.Subscribe({{}, "free"}, [&](int v) { heard.push_back("free " + std::to_string(v)); });
    Destroy(&gone);
    e.Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"kept 1", "free 1"}));
    EXPECT_EQ(e.count(), 2u);
}

}  // namespace
