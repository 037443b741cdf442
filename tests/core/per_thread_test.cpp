// Per-thread values and the instance slots built on them, read from
// routines across suspensions (the optimised sanitizer build runs this).
#include "engine/core/per_thread.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace eng;

namespace {

constexpr double kDt = 1.0 / 60.0;

struct Keeper : Component {
    PLONK_COMPONENT(Keeper)
    static Slot<Keeper> instance;
    std::vector<bool> seen;  // whether the slot held this keeper, at each step
    void Awake() override { instance.FillIfEmpty(this); }
    bool Holds() const { return instance.get() == this; }
    // The slot read in the routine's own body before and after suspensions.
    Routine Watch() {
        seen.push_back(instance.get() == this);
        co_await Wait(0.1);
        seen.push_back(instance.get() == this);
        co_await NextFrame();
        seen.push_back(Holds());
        co_await EndOfFrame();
        seen.push_back(instance.get() == this && instance);
    }
};
Slot<Keeper> Keeper::instance;

// Plays a keeper's routine to its end in a world of the calling thread.
std::vector<bool> WatchInOwnWorld() {
    World world;
    auto* k = world.CreateObject("keeper").AddComponent<Keeper>();
    k->StartCoroutine(k->Watch());
    for (int i = 0; i < 12; ++i) world.Frame(kDt);
    return k->seen;
}

TEST(PerThread, RoutinesReachTheSlotAcrossEverySuspension) {
    EXPECT_EQ(WatchInOwnWorld(), (std::vector<bool>{true, true, true, true}));
}

TEST(PerThread, EachThreadHasItsOwnSlotHolder) {
    World world;
    auto* mine = world.CreateObject("mine").AddComponent<Keeper>();
    ASSERT_EQ(Keeper::instance.get(), mine);
    std::vector<std::vector<bool>> seen(4);
    std::vector<std::thread> threads;
    for (auto& s : seen)
        threads.emplace_back([&s] {
            bool emptyAtFirst = !Keeper::instance;
            s = WatchInOwnWorld();
            s.push_back(emptyAtFirst);
        });
    for (auto& t : threads) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(Keeper::instance.get(), mine);  // untouched by the other threads
}

struct Counted {
    static std::atomic<int> alive;
    int value = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
std::atomic<int> Counted::alive{0};

TEST(PerThread, CopiesAreMadeOnFirstUseAndFreedWithTheirThread) {
    static PerThread<Counted> counted;
    counted->value = 7;
    int before = Counted::alive;
    std::thread([] {
        EXPECT_EQ(counted->value, 0);  // a fresh copy
        counted->value = 3;
        EXPECT_EQ(counted.get().value, 3);
    }).join();
    EXPECT_EQ(Counted::alive, before);  // the thread's copy went with it
    EXPECT_EQ(counted->value, 7);
}

// Threads ending together, each with copies that free memory of their own
// and the thread's own services (a world was made on each): every copy goes
// with its thread and the heap stays whole (the sanitizer build checks).
TEST(PerThread, ManyThreadsEndingFreeTheirCopiesSoundly) {
    struct Heavy {
        std::vector<std::string> words = std::vector<std::string>(64, std::string(40, 'x'));
        Counted counted;
    };
    static PerThread<Heavy> heavy;
    static PerThread<Counted> light;
    const int before = Counted::alive;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([i] {
                heavy->words[0] = std::to_string(i);
                light->value = i;
                World world;
                world.CreateObject("keeper").AddComponent<Keeper>();
                world.Frame(kDt);
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(Counted::alive, before) << "round " << round;
    }
}

}  // namespace
