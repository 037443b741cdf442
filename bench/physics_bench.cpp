// Physics step cost: a pile of balls in a walled pit with spinning obstacles,
// as a busy level looks, and the point query the slingshot runs on a press.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"

namespace {

using namespace eng;

void Wall(World& w, Vec2 at, Vec2 size) {
    Object& o = w.CreateObject("Wall");
    o.transform().SetPosition({at});
    o.AddComponent<BoxCollider2D>()->size = size;
}

void BuildPit(World& w, int balls, bool bullets = true) {
    Wall(w, {0, -5}, {20, 1});
    Wall(w, {-10, 0}, {1, 12});
    Wall(w, {10, 0}, {1, 12});
    for (int i = 0; i < 4; ++i) {
        Object& s = w.CreateObject("Spinner");
        s.transform().SetPosition({-6.0f + 4.0f * static_cast<float>(i), 0, 0});
        s.AddComponent<BoxCollider2D>()->size = {2.5f, 0.2f};
        tweens::RotateZ(s, 360, 3).SetLoops(-1);
    }
    for (int i = 0; i < balls; ++i) {
        Object& b = w.CreateObject("Ball" + std::to_string(i));
        b.transform().SetPosition({-9.0f + 0.45f * static_cast<float>(i % 40),
                                   2.0f + 0.45f * static_cast<float>(i / 40)});
        b.AddComponent<Rigidbody2D>()->bullet = bullets;
        b.AddComponent<CircleCollider2D>()->radius = 0.2f;
    }
}

// One frame (one fixed step) with range(0) balls, all bullets or none
// (range(1)); the pile settles over the first frames, so the figure is the
// mean over falling and resting. Bullets (continuous collision between
// moving bodies) cost several times more in a dense pile.
void BM_PhysicsFrame(benchmark::State& state) {
    Log::SetEcho(false);
    World w;
    w.AddSystem<PhysicsSystem>();
    BuildPit(w, static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) w.Frame(1.0 / 60.0);
    state.counters["bodies"] = static_cast<double>(w.FindSystem<PhysicsSystem>()->bodyCount());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhysicsFrame)
    ->ArgNames({"balls", "bullets"})
    ->ArgsProduct({{50, 200, 400}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

void BM_OverlapPoint(benchmark::State& state) {
    Log::SetEcho(false);
    World w;
    auto& physics = w.AddSystem<PhysicsSystem>();
    BuildPit(w, static_cast<int>(state.range(0)));
    w.Frame(1.0 / 60.0);
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(physics.OverlapPoint({x, 3}));
        x = x > 9 ? -9 : x + 0.37f;
    }
}
BENCHMARK(BM_OverlapPoint)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
