#include "engine/runtime/world_factory.h"

#include <filesystem>
#include <string>

#include <SDL2/SDL.h>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "engine/input/sdl_input.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/remote_config.h"
#include "engine/render/draw_system.h"
#include "engine/render/renderer.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"
#include "engine/ui/ad_overlay.h"
#include "engine/ui/focus.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {

// The most of `gamecontrollerdb.txt` that is read: SDL's community database
// is under a megabyte.
constexpr std::size_t kMaxPadDatabaseBytes = std::size_t{4} << 20;

// The window plays with game controllers too; a `gamecontrollerdb.txt` in
// the data folder adds mappings to those SDL carries. It is read as the
// saves are (a regular file, up to a size), so that a FIFO or a huge file
// there cannot hold up the start.
void StartWindowPads() {
    std::string why;
    if (!StartPads(&why)) {
        Log::Warn("INPUT", "no game controllers: " + why);
        return;
    }
    const std::filesystem::path file = DataFolder::path() / "gamecontrollerdb.txt";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::string text;
    if (!ReadFile(file, text, &why, kMaxPadDatabaseBytes)) {
        Log::Warn("INPUT", why + "; no mappings read from it");
        return;
    }
    std::string note;
    int added = AddPadMappings(text, &note);
    if (!note.empty())
        Log::Warn("INPUT", file.string() + ": " + note);
    else if (added > 0)
        Log::Write("Game controller mappings added from " + file.string() + ": " +
                   std::to_string(added));
}

}  // namespace

std::unique_ptr<World> MakeWorld(const WorldSpec& spec, std::string* why) {
    using Target = WorldSpec::Target;
    std::unique_ptr<Renderer> renderer;
    if (spec.target == Target::Window) {
        renderer = Renderer::CreateWindow(spec.width, spec.height);
        if (!renderer) {
            if (why) *why = "cannot open a window";
            return nullptr;
        }
    } else if (spec.target == Target::OffScreen) {
        renderer = Renderer::CreateHeadless(spec.width, spec.height);
        if (!renderer) {
            if (why) *why = "cannot make the off-screen draw target";
            return nullptr;
        }
    }
    if (renderer) Screen::SetSize(renderer->width(), renderer->height());
    // A new world starts with no banner band (an earlier world's may linger).
    Screen::SetTopInset(0);

    auto world = std::make_unique<World>();
    World* w = world.get();
    if (spec.target == Target::Window || spec.sdlEvents) {
        // The window's events: the pointer, keys, pads and back key, and
        // what the renderer needs (resizes).
        StartWindowPads();
        w->AddSystem<InputSystem>([w] {
            PollSdlEvents([w](const SDL_Event& e) {
                if (auto* draw = DrawSystem::Of(*w)) draw->renderer().HandleEvent(e);
            });
        });
    } else {
        w->AddSystem<InputSystem>();
    }
    // The ads take the input they cover before the interface sees it.
    AdOverlay* ads = spec.ads ? &w->AddSystem<AdOverlay>() : nullptr;
    w->AddSystem<UiSystem>();
    auto& focus = w->AddSystem<FocusSystem>();
    w->AddSystem<PhysicsSystem>(w);
    if (renderer) {
        auto& draw = w->AddSystem<DrawSystem>(std::move(renderer));
        draw.SetOnDemand(spec.drawOnDemand);
        draw.AddTopLayer([&focus](Renderer& r) { focus.PaintRing(r); });
        if (ads) draw.AddTopLayer([ads](Renderer& r) { ads->Paint(r); });
    }
    // Remote values arrive after the first frame.
    if (spec.remote) w->AddSystem<RemoteConfigSystem>(w);
    w->AddSystem<AudioSystem>(spec.sound ? AudioSystem::Output::Device
                                         : AudioSystem::Output::Silent);
    return world;
}

}  // namespace eng
