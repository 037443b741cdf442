// Drawing through the headless target: camera mapping, sprites, line strips,
// sorting, the SVG cache and PNG capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <SDL2/SDL_image.h>

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_cache.h"
#include "engine/render/sprite_renderer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/write_limit.h"

using namespace eng;

namespace {

constexpr Color kBackground{0, 0, 0.2f, 1};

// A world with a headless draw system and a main camera at (0, 0, -10).
class Headless : public ::testing::Test {
  protected:
    void SetUp() override { Make(1280, 720); }
    void TearDown() override { SetAssetRoot(PLONK_SOURCE_DIR "/assets"); }

    void Make(int w, int h) {
        world_.reset();
        world_ = std::make_unique<World>();
        draw_ = &world_->AddSystem<DrawSystem>(Renderer::CreateHeadless(w, h));
        Object& cam = world_->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 0, -10});
        camera_ = cam.AddComponent<Camera>();
        camera_->backgroundColor = kBackground;
        SetAssetRoot(PLONK_SOURCE_DIR "/assets");
    }
    SpriteRenderer& AddSprite(const char* name, Vec3 pos, const char* sprite = "test_square") {
        Object& o = world_->CreateObject(name);
        o.transform().SetPosition(pos);
        auto* s = o.AddComponent<SpriteRenderer>();
        s->sprite = {sprite};
        return *s;
    }
    SDL_Color Pixel(int x, int y) {
        SurfacePtr shot = draw_->renderer().Capture();
        return PixelAt(*shot, x, y);
    }
    void Frame() { world_->Frame(1.0 / 60); }

    std::unique_ptr<World> world_;
    DrawSystem* draw_ = nullptr;
    Camera* camera_ = nullptr;
};

bool Near(SDL_Color c, int r, int g, int b) {
    auto close = [](int a, int e) { return std::abs(a - e) <= 3; };
    return close(c.r, r) && close(c.g, g) && close(c.b, b);
}
#define EXPECT_PIXEL(px, R, G, B)                                                           \
    do {                                                                                    \
        SDL_Color got_ = (px);                                                              \
        EXPECT_TRUE(Near(got_, R, G, B))                                                    \
            << "got " << static_cast<int>(got_.r) << "," << static_cast<int>(got_.g) << "," \
            << static_cast<int>(got_.b);                                                    \
    } while (0)

// --- camera ---------------------------------------------------------------

struct MappingCase {
    int w, h;
    Vec2 screen;
    Vec2 world;
};

class CameraMapping : public Headless, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(CameraMapping, ScreenToWorldAndBack) {
    const MappingCase& c = GetParam();
    Make(c.w, c.h);
    Frame();  // the draw keeps eng::Screen at the target size
    ASSERT_EQ(Screen::width(), c.w);
    Vec3 w = camera_->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-3);
    EXPECT_NEAR(w.y, c.world.y, 1e-3);
    Vec3 s = camera_->WorldToScreenPoint({c.world, 0});
    EXPECT_NEAR(s.x, c.screen.x, 1e-2);
    EXPECT_NEAR(s.y, c.screen.y, 1e-2);
}

// 10 units high at 16:9 (17.78 wide); a 4:3 screen keeps the 17.78 width
// and shows 13.33 units of height.
INSTANTIATE_TEST_SUITE_P(CornersAndCentre, CameraMapping,
                         ::testing::Values(MappingCase{1280, 720, {640, 360}, {0, 0}},
                                           MappingCase{1280, 720, {0, 0}, {-8.8889f, 5}},
                                           MappingCase{1280, 720, {1280, 720}, {8.8889f, -5}},
                                           MappingCase{1920, 1080, {0, 1080}, {-8.8889f, -5}},
                                           MappingCase{1920, 1080, {960, 540}, {0, 0}},
                                           MappingCase{1024, 768, {0, 0}, {-8.8889f, 6.6667f}},
                                           MappingCase{
                                               1024, 768, {1024, 768}, {8.8889f, -6.6667f}}));

TEST_F(Headless, CameraMappingFollowsCameraPositionAndSize) {
    Frame();
    camera_->transform().SetPosition({3, -1, -10});
    camera_->orthographicSize = 2.5f;  // 5 units high: 144 px a unit
    Vec3 centre = camera_->ScreenToWorldPoint({640, 360});
    EXPECT_NEAR(centre.x, 3, 1e-4);
    EXPECT_NEAR(centre.y, -1, 1e-4);
    Vec3 up = camera_->ScreenToWorldPoint({640, 360 - 144});
    EXPECT_NEAR(up.y, 0, 1e-3);
}

TEST_F(Headless, MainCameraIsTheTaggedEnabledOne) {
    Object& other = world_->CreateObject("Other");
    auto* plain = other.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera_);
    camera_->SetEnabled(false);
    EXPECT_EQ(Camera::main(), plain);  // no enabled tagged camera: the first one
    camera_->SetEnabled(true);
    world_->Destroy(camera_->gameObject());
    EXPECT_EQ(Camera::main(), plain);
}

// A world draws its own objects, with its own camera, even while a world
// made after it is the current one.
TEST_F(Headless, DrawsItsOwnWorldWhileALaterWorldIsCurrent) {
    AddSprite("A", {0, 0, 0}, "test_square");  // red
    World later;
    Object& elsewhere = later.CreateObject("Main Camera");
    elsewhere.SetTag("MainCamera");
    elsewhere.AddComponent<Camera>()->backgroundColor = {0, 1, 0, 1};
    Frame();
    EXPECT_PIXEL(Pixel(640, 360), 255, 0, 0);
    EXPECT_PIXEL(Pixel(8, 8), 0, 0, 51);  // the background of this world's camera
}

// --- sprites and capture ----------------------------------------------------

TEST_F(Headless, ScreenshotIsAPngWithTheSpriteWhereTheCameraPutsIt) {
    // 1 unit = 72 px: a 2x2 sprite at (2, 1) covers x 712..856, y 216..360.
    SpriteRenderer& s = AddSprite("Square", {2, 1, 0});
    s.size = {2, 2};
    Frame();
    auto dir = std::filesystem::path(testing::TempDir()) / "render_shot";
    std::filesystem::remove_all(dir);
    std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(draw_->renderer().SavePng(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    SurfacePtr png(IMG_Load(path.c_str()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 1280);
    EXPECT_EQ(png->h, 720);
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(png.get(), SDL_PIXELFORMAT_RGBA32, 0));
    EXPECT_PIXEL(PixelAt(*rgba, 784, 288), 255, 0, 0);  // the sprite's centre
    EXPECT_PIXEL(PixelAt(*rgba, 715, 219), 255, 0, 0);  // just inside a corner
    EXPECT_PIXEL(PixelAt(*rgba, 700, 288), 0, 0, 51);   // left of it
    EXPECT_PIXEL(PixelAt(*rgba, 784, 370), 0, 0, 51);   // below it
    EXPECT_PIXEL(PixelAt(*rgba, 5, 5), 0, 0, 51);
}

// A full disk part-way through the picture: the write fails, the earlier picture stays whole, no
// temporary is left, and the warning names the file.
TEST_F(Headless, AScreenshotThatCannotBeWrittenWholeKeepsTheEarlierOne) {
    AddSprite("Square", {0, 0, 0}).size = {2, 2};
    Frame();
    TempFolder dir;
    const std::string path = (dir.path() / "frame.png").string();
    ASSERT_TRUE(draw_->renderer().SavePng(path));
    std::ifstream first(path, std::ios::binary);
    const std::string before{std::istreambuf_iterator<char>(first), {}};
    ASSERT_GT(before.size(), 200u);

    camera_->backgroundColor = {0.5f, 0.1f, 0.1f, 1};
    Frame();
    Log::Clear();
    bool saved = true;
    if (!kHaveWriteLimit) GTEST_SKIP() << "this system cannot limit the size of writes";
    {
        ScopedWriteLimit full(100);  // bytes: far less than any frame
        saved = draw_->renderer().SavePng(path);
    }

    EXPECT_FALSE(saved);
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "frame.png") << "left behind: " << e.path();
    EXPECT_TRUE(Log::Contains(path + ": not saved"));
}

TEST_F(Headless, SpriteFollowsRotationScaleAndFlip) {
    // The wide sprite is green on its left half, blue on its right.
    SpriteRenderer& s = AddSprite("Wide", {0, 0, 0}, "test_wide");
    EXPECT_NEAR(s.DrawSize().x, 2, 1e-4);    // 1 unit high, aspect 2:1
    s.transform().SetLocalScale({2, 2, 1});  // 4 x 2 units: 288 x 144 px
    Frame();
    EXPECT_PIXEL(Pixel(640 - 100, 360), 0, 255, 0);
    EXPECT_PIXEL(Pixel(640 + 100, 360), 0, 0, 255);
    EXPECT_PIXEL(Pixel(640, 360 - 100), 0, 0, 51);

    s.flipX = true;
    Frame();
    EXPECT_PIXEL(Pixel(640 - 100, 360), 0, 0, 255);

    s.flipX = false;
    s.transform().SetRotation(90);  // the left half now points down
    Frame();
    EXPECT_PIXEL(Pixel(640, 360 + 100), 0, 255, 0);
    EXPECT_PIXEL(Pixel(640, 360 - 100), 0, 0, 255);
}

// A sprite partly outside the picture shows its own part inside, mirrored or
// not; one wholly outside draws nothing.
TEST_F(Headless, SpritePartlyOutsideThePictureShowsTheRightPart) {
    // Green left half, blue right half; 288 x 144 px, centred on the left
    // edge of the picture (72 px a unit).
    SpriteRenderer& s = AddSprite("Wide", {-640.0f / 72, 0, 0}, "test_wide");
    s.transform().SetLocalScale({2, 2, 1});
    Frame();
    EXPECT_PIXEL(Pixel(40, 360), 0, 0, 255);
    s.flipX = true;
    Frame();
    EXPECT_PIXEL(Pixel(40, 360), 0, 255, 0);
    s.transform().SetPosition({640.0f / 72, 0, 0});  // on the right edge
    Frame();
    EXPECT_PIXEL(Pixel(1240, 360), 0, 0, 255);
    s.flipX = false;
    Frame();
    EXPECT_PIXEL(Pixel(1240, 360), 0, 255, 0);
    s.transform().SetPosition({20, 0, 0});
    Frame();
    EXPECT_PIXEL(Pixel(1240, 360), 0, 0, 51);
}

TEST_F(Headless, TintMultipliesTheSprite) {
    SpriteRenderer& s = AddSprite("Square", {0, 0, 0});
    s.color = {1, 1, 1, 0.5f};
    Frame();
    EXPECT_PIXEL(Pixel(640, 360), 128, 0, 25);  // half red over the background
}

// Draw order: layer, then order in layer, then creation order.
struct OrderCase {
    const char* name;
    const char* layerA;
    int orderA;
    const char* layerB;
    int orderB;
    bool aOnTop;
};

class SortingOrder : public Headless, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SortingOrder, DecidesWhichSpriteIsOnTop) {
    const OrderCase& c = GetParam();
    SpriteRenderer& a = AddSprite("A", {0, 0, 0}, "test_square");  // red
    SpriteRenderer& b = AddSprite("B", {0, 0, 0}, "test_wide");    // green/blue, made later
    a.sortingLayerName = c.layerA;
    a.sortingOrder = c.orderA;
    b.sortingLayerName = c.layerB;
    b.sortingOrder = c.orderB;
    Frame();
    SDL_Color px = Pixel(640 + 20, 360);  // where B is blue
    if (c.aOnTop)
        EXPECT_PIXEL(px, 255, 0, 0);
    else
        EXPECT_PIXEL(px, 0, 0, 255);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortingOrder,
    ::testing::Values(OrderCase{"LaterCreatedOnTop", "Default", 0, "Default", 0, false},
                      OrderCase{"HigherOrderOnTop", "Default", 1, "Default", 0, true},
                      OrderCase{"LayerBeatsOrder", "Foreground", -5, "Default", 10, true},
                      OrderCase{"BackgroundBelow", "Default", 0, "Background", 99, true}),
    [](const ::testing::TestParamInfo<OrderCase>& p) { return std::string(p.param.name); });

TEST_F(Headless, HiddenSpritesAreNotDrawn) {
    SpriteRenderer& s = AddSprite("Square", {0, 0, 0});
    s.SetEnabled(false);
    Frame();
    EXPECT_PIXEL(Pixel(640, 360), 0, 0, 51);
    s.SetEnabled(true);
    s.gameObject().SetActive(false);
    Frame();
    EXPECT_PIXEL(Pixel(640, 360), 0, 0, 51);
    s.gameObject().SetActive(true);
    Frame();
    EXPECT_PIXEL(Pixel(640, 360), 255, 0, 0);
}

TEST_F(Headless, MissingOrBrokenSvgWarnsOnceAndDrawsNothing) {
    SetAssetRoot(PLONK_TEST_DATA);
    Log::Clear();
    AddSprite("Missing", {0, 0, 0}, "no_such_sprite");
    AddSprite("Broken", {3, 0, 0}, "broken");
    Frame();
    Frame();
    EXPECT_PIXEL(Pixel(640, 360), 0, 0, 51);
    EXPECT_PIXEL(Pixel(640 + 216, 360), 0, 0, 51);
    int missing = 0, broken = 0;
    for (const auto& line : Log::Lines()) {
        missing += line.find("no_such_sprite.svg") != std::string::npos;
        broken += line.find("broken.svg") != std::string::npos;
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(broken, 1);
}

// A sprite declaring a huge size is rasterised at most 4096 px a side, with
// a warning, and still draws.
TEST_F(Headless, HugeDeclaredSvgIsCappedWithAWarning) {
    TempFolder assets;
    std::filesystem::create_directories(assets / "sprites");
    const char* svgs[][2] = {
        {"huge",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="30000" height="30000" )"
         R"(viewBox="0 0 30000 30000"><rect width="30000" height="30000" fill="#f00"/></svg>)"},
        {"wide", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="1" )"
                 R"(viewBox="0 0 2000 1"><rect width="2000" height="1" fill="#f00"/></svg>)"},
    };
    for (auto& [name, text] : svgs)
        std::ofstream(assets.path() / "sprites" / (std::string(name) + ".svg")) << text;
    SetAssetRoot(assets.path().string());
    Log::Clear();
    SpriteCache& cache = draw_->renderer().sprites();
    Vec2 size;
    ASSERT_TRUE(cache.NaturalSize("huge", size));
    EXPECT_LE(std::max(size.x, size.y), 4096.f);
    EXPECT_TRUE(Log::Contains("huge.svg: declares 30000x30000 px, more than 4096 a side"));
    SDL_Texture* tex = cache.Get("wide", 0, 4000);
    ASSERT_NE(tex, nullptr);
    int w = 0, h = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
    EXPECT_LE(w, 4096) << "drawn 4000 px high, 2000 times wider than high";
}

TEST_F(Headless, LineStripIsDrawnWithRoundEndsAndHidesWhenDisabled) {
    Object& o = world_->CreateObject("Band");
    auto* line = o.AddComponent<LineRenderer>();
    line->color = {1, 1, 0, 1};
    line->width = 0.5f;  // 36 px
    line->SetPositionCount(2);
    line->SetPosition(0, {-2, 0, 0});
    line->SetPosition(1, {2, 0, 0});
    Frame();
    EXPECT_PIXEL(Pixel(640, 360), 255, 255, 0);
    EXPECT_PIXEL(Pixel(640, 360 + 14), 255, 255, 0);
    EXPECT_PIXEL(Pixel(640, 360 + 24), 0, 0, 51);
    EXPECT_PIXEL(Pixel(640 - 144 - 14, 360), 255, 255, 0);    // round cap beyond the end
    EXPECT_PIXEL(Pixel(640 - 144 - 14, 360 - 14), 0, 0, 51);  // but not a square one

    line->SetEnabled(false);
    Frame();
    EXPECT_PIXEL(Pixel(640, 360), 0, 0, 51);
}

// --- the SVG cache ----------------------------------------------------------

TEST(SpriteCacheTest, BucketsRoundUpInCoarserStepsForLargerSizes) {
    struct {
        float px;
        int bucket;
    } cases[] = {{0.2f, 8}, {8, 8},     {9, 16},    {64, 64},
                 {65, 96},  {500, 512}, {513, 640}, {1e6f, 4096}};
    for (auto c : cases) EXPECT_EQ(SpriteCache::Bucket(c.px), c.bucket) << c.px;
}

TEST_F(Headless, SpritesAreRasterisedAtTheirSizeOnceItHoldsAndUnusedOnesAreDropped) {
    SpriteCache& cache = draw_->renderer().sprites();
    auto size = [](SDL_Texture* t) {
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        return std::pair{w, h};
    };
    // The first time a sprite is drawn at all: exactly its size.
    SDL_Texture* first = cache.Get("test_square", 30.4f, 30);
    ASSERT_TRUE(first);
    EXPECT_EQ(size(first), (std::pair{30, 30}));
    // Other sizes met for the first time (a scale tween) share a texture per
    // height bucket, with the file's aspect.
    SDL_Texture* a = cache.Get("test_square", 60, 60);
    SDL_Texture* b = cache.Get("test_square", 62, 62);
    SDL_Texture* c = cache.Get("test_square", 200, 200);
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a, b);
    EXPECT_EQ(size(a), (std::pair{64, 64}));
    EXPECT_EQ(size(c), (std::pair{224, 224}));
    EXPECT_EQ(cache.textureCount(), 3u);
    // A size asked for again in the next frame has held: its own texture.
    cache.EndFrame(1, 300);
    SDL_Texture* held = cache.Get("test_square", 62, 62);
    EXPECT_EQ(size(held), (std::pair{62, 62}));
    EXPECT_EQ(cache.Get("test_square", 62, 62), held);
    EXPECT_EQ(cache.Get("test_square", 30, 30), first);
    // Drawn at another aspect than the file's, it fits inside, aspect kept.
    cache.Get("test_square", 120, 60);
    cache.EndFrame(2, 300);
    EXPECT_EQ(size(cache.Get("test_square", 120, 60)), (std::pair{60, 60}));
    cache.EndFrame(1000, 10);
    EXPECT_EQ(cache.textureCount(), 0u);
}

// The size read from the file's <svg> element is the size a rasterisation
// at the file's own size gives, for every sprite the game ships.
TEST(SpriteCacheTest, StatedSizesMatchTheRasterisedSizeOfEveryShippedSprite) {
    int checked = 0;
    for (const auto& e : std::filesystem::directory_iterator(PLONK_SOURCE_DIR "/assets/sprites")) {
        if (e.path().extension() != ".svg") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Vec2 stated;
        ASSERT_TRUE(SpriteCache::StatedSize(bytes, stated)) << e.path();
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SurfacePtr s(IMG_LoadSizedSVG_RW(rw, 0, 0));
        SDL_RWclose(rw);
        ASSERT_TRUE(s) << e.path();
        EXPECT_EQ(stated.x, static_cast<float>(s->w)) << e.path();
        EXPECT_EQ(stated.y, static_cast<float>(s->h)) << e.path();
        ++checked;
    }
    EXPECT_GT(checked, 10);
    struct {
        const char* svg;
        bool stated;
    } cases[] = {{R"(<svg width="64" height="32">)", true},
                 {R"(<svg width="64px" height="32px">)", true},
                 {R"(<svg viewBox="0 0 64 32">)", false},
                 {R"(<svg width="50%" height="32">)", false},
                 {R"(<svg width="10.5" height="32">)", false},
                 {R"(<svg width="0" height="32">)", false},
                 {"no svg here", false}};
    for (auto c : cases) {
        Vec2 size;
        EXPECT_EQ(SpriteCache::StatedSize(c.svg, size), c.stated) << c.svg;
    }
}

}  // namespace

namespace {
// SDL keeps per-thread error state until SDL_Quit; release it so the leak
// checker sees only our own allocations.
class SdlTeardown : public ::testing::Environment {
  public:
    void TearDown() override { SDL_Quit(); }
};
[[maybe_unused]] const auto* const kSdlTeardown =
    ::testing::AddGlobalTestEnvironment(new SdlTeardown);
}  // namespace

namespace {

TEST(WindowTarget, DrawsAndCapturesTheSameWayAsHeadless) {
    // Runs on SDL's dummy video driver (the tests' environment) or a display.
    World world;
    auto renderer = Renderer::CreateWindow(640, 360);
    if (!renderer) GTEST_SKIP() << "no video driver here";
    auto& draw = world.AddSystem<DrawSystem>(std::move(renderer));
    Object& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>()->backgroundColor = {0, 1, 0, 1};
    world.Frame(1.0 / 60);
    EXPECT_EQ(Screen::width(), draw.renderer().width());
    SurfacePtr shot = draw.renderer().Capture();  // after the frame was shown
    ASSERT_TRUE(shot);
    SDL_Color c = PixelAt(*shot, shot->w / 2, shot->h / 2);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.r, 0);
}

// A window world on SDL's dummy video driver (the tests' environment) or a
// display: events reach the renderer the way the game's input poll passes
// them on.
class WindowWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        auto renderer = Renderer::CreateWindow(960, 540);
        if (!renderer) GTEST_SKIP() << "no video driver here";
        draw_ = &world_.AddSystem<DrawSystem>(std::move(renderer));
        Object& cam = world_.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        camera_ = cam.AddComponent<Camera>();
        camera_->backgroundColor = {0, 1, 0, 1};
    }
    Renderer& renderer() { return draw_->renderer(); }
    // One frame after the pending window events.
    void Frame() {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) renderer().HandleEvent(e);
        world_.Frame(1.0 / 60);
    }
    SDL_Color Centre() {
        SurfacePtr shot = renderer().Capture();
        EXPECT_TRUE(shot);
        return shot ? PixelAt(*shot, shot->w / 2, shot->h / 2) : SDL_Color{};
    }

    World world_;
    DrawSystem* draw_ = nullptr;
    Camera* camera_ = nullptr;
};

TEST_F(WindowWorld, ShowsAFrameOnlyWhenItChanges) {
    Frame();
    EXPECT_EQ(renderer().presented(), 1u);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(renderer().presented(), 1u) << "a frame at rest is not drawn again";
    EXPECT_EQ(renderer().frame(), 6u);
    EXPECT_EQ(Centre().g, 255);

    camera_->backgroundColor = {1, 0, 0, 1};
    Frame();
    EXPECT_EQ(renderer().presented(), 2u);
    SDL_Color c = Centre();
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);

    // A frame at rest is still shown once a second.
    for (int i = 0; i < 61; ++i) Frame();
    EXPECT_EQ(renderer().presented(), 3u);
}

TEST_F(WindowWorld, FollowsAResizeAndFullscreenBothWays) {
    Frame();
    EXPECT_EQ(Screen::width(), 960);
    EXPECT_EQ(Screen::height(), 540);

    renderer().Resize(1280, 500);  // the window's edge dragged
    Frame();
    EXPECT_EQ(renderer().width(), 1280);
    EXPECT_EQ(renderer().height(), 500);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 500);
    EXPECT_EQ(renderer().presented(), 2u) << "a resized window draws again";
    SurfacePtr shot = renderer().Capture();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->w, 1280);
    EXPECT_EQ(PixelAt(*shot, 1279, 499).g, 255) << "the frame reaches the far corner";

#ifdef _WIN32
    // SDL for Windows leaves a fullscreen window's new size to be reported by
    // its Windows video driver, which the tests' dummy driver does not have.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "dummy")
        GTEST_SKIP() << "SDL's dummy video driver on Windows never reports the fullscreen size";
#endif
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    renderer().ToggleFullscreen();
    Frame();
    EXPECT_TRUE(renderer().fullscreen());
    EXPECT_EQ(Screen::width(), screen.w);
    EXPECT_EQ(Screen::height(), screen.h);
    EXPECT_EQ(Centre().g, 255);

    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    EXPECT_TRUE(renderer().HandleEvent(f11));  // F11 again: back to the window
    Frame();
    EXPECT_FALSE(renderer().fullscreen());
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 500);
    EXPECT_EQ(Centre().g, 255);
}

// A window frame drawn again only where it changed has the same pixels as
// the same frame drawn whole: copies cut at the edge of the changed area,
// scaled and mirrored copies and turning triangles beside moving ones.
class PartialRedraw : public ::testing::Test {
  protected:
    static constexpr int kFrames = 12;

    // Frame `i` of a small scene: what stands still, one square moving right
    // through the others and a quad turning by itself.
    static void Paint(Renderer& r, SDL_Texture* tex, int i) {
        r.BeginFrame({0.1f, 0.2f, 0.3f, 1});
        const Affine up{1, 0, 0, -1, 0, 0};  // local y up, pixels y down
        r.FillRect(up, {20, -300, 600, 200}, {0.8f, 0.7f, 0.2f, 0.5f});
        r.DrawTexture(tex, up, {100, -140, 32, 32}, {0, 0, 1, 1}, {1, 1, 1, 1});
        r.DrawTexture(tex, up, {160, -150, 77, 45}, {0, 0, 1, 1}, {1, 1, 1, 0.8f});
        r.DrawTexture(tex, Affine{-1, 0, 0, -1, 0, 0}, {-330, -150, 40, 40}, {0, 0, 1, 1},
                      {1, 1, 1, 1});
        SDL_Rect clip{40, 200, 300, 60};
        r.SetClip(&clip);
        r.DrawTexture(tex, up, {30, -250, 64, 64}, {0, 0, 1, 1}, {1, 1, 1, 1});
        r.SetClip(nullptr);
        // The mover crosses the still copies frame by frame.
        float x = 60.0f + 23.0f * static_cast<float>(i);
        r.FillRect(up, {x, -160, 20, 40}, {1, 0, 0, 0.7f});
        r.DrawTexture(tex, up, {x + 5, -230, 32, 32}, {0, 0, 1, 1}, {0.5f, 1, 1, 1});
        // Above it, a quad that turns: triangles.
        float a = 0.2f * static_cast<float>(i), cs = std::cos(a), sn = std::sin(a);
        std::vector<SDL_Vertex> v;
        for (auto [px, py, u, w] : {std::tuple{-25.f, -25.f, 0.f, 0.f},
                                    {25.f, -25.f, 1.f, 0.f},
                                    {25.f, 25.f, 1.f, 1.f},
                                    {-25.f, 25.f, 0.f, 1.f}})
            v.push_back(
                {{330 + px * cs - py * sn, 100 + px * sn + py * cs}, {255, 255, 255, 230}, {u, w}});
        const int idx[] = {0, 1, 2, 0, 2, 3};
        r.DrawGeometry(tex, v, idx);
        r.EndFrame();
    }

    // Every frame's picture, and how much of it was drawn again; `whole`
    // draws each frame whole, as after the window was uncovered.
    static std::vector<std::vector<Uint32>> Run(bool whole, std::vector<std::uint64_t>& drawn) {
        std::vector<std::vector<Uint32>> shots;
        auto r = Renderer::CreateWindow(640, 360);
        if (!r) return shots;
        SurfacePtr pattern(SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                static_cast<Uint32*>(pattern->pixels)[y * 32 + x] = SDL_MapRGBA(
                    pattern->format, static_cast<Uint8>(x * 8), static_cast<Uint8>(y * 8),
                    static_cast<Uint8>((x ^ y) * 8), static_cast<Uint8>(128 + x * 4));
        TexturePtr tex(SDL_CreateTextureFromSurface(r->sdl(), pattern.get()));
        SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
        for (int i = 0; i < kFrames; ++i) {
            if (whole) {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_EXPOSED;
                r->HandleEvent(e);
            }
            Paint(*r, tex.get(), i);
            drawn.push_back(r->redrawnPixels());
            SurfacePtr shot = r->Capture();
            if (!shot) return {};
            const auto* px = static_cast<const Uint32*>(shot->pixels);
            shots.emplace_back(px, px + shot->w * shot->h);
        }
        tex.reset();
        return shots;
    }
};

TEST_F(PartialRedraw, DrawsOnlyWhatChangedAndTheSamePixelsAsAWholeFrame) {
    std::vector<std::uint64_t> partDrawn, wholeDrawn;
    auto part = Run(false, partDrawn);
    if (part.empty()) GTEST_SKIP() << "no video driver here";
    auto whole = Run(true, wholeDrawn);
    ASSERT_EQ(part.size(), whole.size());
    const std::uint64_t all = 640u * 360u;
    EXPECT_EQ(partDrawn[0], all) << "the first frame is drawn whole";
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(wholeDrawn[static_cast<std::size_t>(i)], all);
        if (i > 0) {
            EXPECT_LT(partDrawn[static_cast<std::size_t>(i)], all / 3)
                << "frame " << i << " drew more than what moved";
        }
        std::size_t differ = 0;
        for (std::size_t k = 0; k < part[i].size(); ++k)
            differ += part[static_cast<std::size_t>(i)][k] != whole[static_cast<std::size_t>(i)][k];
        EXPECT_EQ(differ, 0u) << "frame " << i << ": pixels unlike the whole frame's";
    }
}

TEST(HeadlessTarget, ResizeMakesTheTargetAnew) {
    World world;
    auto& draw = world.AddSystem<DrawSystem>(Renderer::CreateHeadless(1280, 720));
    Object& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>()->backgroundColor = {0, 0, 1, 1};
    Object& box = world.CreateObject("Box");
    auto* sprite = box.AddComponent<SpriteRenderer>();
    sprite->sprite = {"test_square"};
    sprite->size = {2, 2};
    world.Frame(1.0 / 60);
    draw.renderer().Resize(1000, 720);
    EXPECT_EQ(Screen::width(), 1000);
    world.Frame(1.0 / 60);
    SurfacePtr shot = draw.renderer().Capture();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->w, 1000);
    EXPECT_EQ(shot->h, 720);
    EXPECT_EQ(PixelAt(*shot, 999, 719).b, 255);
    SDL_Color centre = PixelAt(*shot, 500, 360);
    EXPECT_FALSE(centre.b == 255 && centre.r == 0) << "the sprite is drawn after the resize";
}

}  // namespace
