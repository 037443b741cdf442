// Headless drawing cost: a few hundred sprites (and a screen canvas) per
// frame through the software target.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/world.h"
#include "engine/core/asset_root.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace {

void BM_DrawSprites(benchmark::State& state) {
    eng::World world;
    auto& draw = world.AddSystem<eng::DrawSystem>(eng::Renderer::CreateHeadless());
    eng::Object& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<eng::Camera>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        eng::Object& o = world.CreateObject("Sprite" + std::to_string(i));
        // Sprites fill a grid 32 to a row, with x from -8 to 7.5 in half-unit steps. Sprite 33 is
        // column 1 of row 1, at (-7.5, -3.9); with 600 sprites the last row sits at y = 6.3.
        o.transform().SetPosition({-8.0f + static_cast<float>(i % 32) * 0.5f,
                                   -4.5f + static_cast<float>(i / 32) * 0.6f, 0});
        // 7 and 360 share no factor, so an angle comes back only after 360 sprites.
        o.transform().SetRotation(static_cast<float>(i * 7 % 360));
        auto* s = o.AddComponent<eng::SpriteRenderer>();
        s->sprite = {i % 2 ? "test_square" : "test_wide"};
        s->size = {0.6f, 0.6f};
        // Five orders against two alternating images repeat as a pair every 10 sprites, so
        // creation order is not sorting order.
        s->sortingOrder = i % 5;
    }
    for (auto _ : state) world.Frame(1.0 / 60);
    state.counters["sprites"] = static_cast<double>(draw.drawnCount());
    state.counters["textures"] = static_cast<double>(draw.renderer().sprites().textureCount());
    // Counts n sprites per iteration, whatever drawnCount() reports, so the items rate follows the
    // number created.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawSprites)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_DrawCanvas(benchmark::State& state) {
    eng::World world;
    world.AddSystem<eng::DrawSystem>(eng::Renderer::CreateHeadless());
    eng::Object& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<eng::Canvas>();
    for (int i = 0; i < 50; ++i) {
        eng::Object& o = world.CreateObject("Label", &canvas.transform());
        o.transform().MakeRect();
        o.transform().SetSizeDelta({200, 40});
        // Five columns 250 apart and ten rows 60 apart: label 7 is column 2 of row 1, at (0,
        // -240). With 200 by 40 rects the steps leave gaps of 50 and 20, so labels don't overlap.
        o.transform().SetAnchoredPosition(
            {-500.0f + static_cast<float>(i % 5) * 250, -300.0f + static_cast<float>(i / 5) * 60});
        o.AddComponent<eng::Image>()->color = {0.2f, 0.2f, 0.2f, 0.8f};
        eng::Object& t = world.CreateObject("Text", &o.transform());
        t.transform().MakeRect();
        t.transform().SetSizeDelta({200, 40});
        auto* text = t.AddComponent<eng::Text>();
        text->text = "Level " + std::to_string(i + 1);
        text->fontSize = 24;
    }
    for (auto _ : state) world.Frame(1.0 / 60);
}
BENCHMARK(BM_DrawCanvas)->Unit(benchmark::kMillisecond);

}  // namespace
