// Frame cost of the game against bare programs doing the same work, side by
// side in one run, each side for the same fixed number of frames:
//
//   (a) frame work without drawing for a few levels, against a bare Box2D
//       world holding the same bodies (copied from the game's own Box2D
//       world once the level file was built), its kinematic bodies moved
//       with the velocities the game gave them frame by frame, and after
//       the same throw;
//   (b) drawing one level frame headless, against the same draw list
//       replayed as bare SDL calls on the same software target: every
//       sprite and text pre-scaled to its exact on-screen size and copied
//       with SDL_RenderCopy (rotated ones with SDL_RenderCopyEx);
//   (c) start-up to the first frame, as a whole process (headless; and in a
//       window when $DISPLAY is set), against a bare SDL program that opens
//       the same target and shows one frame.
//
// Each figure is the median over interleaved rounds (game, bare, game,
// bare...). Lines starting with "=" are for bench/compare.sh.
//
//   plonk_frame_bench [--rounds N] [--only a|b|c]
//   plonk_frame_bench --profile LEVEL FRAMES   (the game's frames alone, at rest)
//   plonk_frame_bench --profile-bare LEVEL FRAMES
//       (the game runs FRAMES frames at rest, recording its kinematic
//       velocities; then the bare copy runs the same frames: a profiler's
//       count for the bare side is this run's minus a run with FRAMES 0)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL2/SDL.h>
#include <box2d/box2d.h>

#include "bench/frames/draw_record.h"
#include "engine/assets/scenes.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/render/renderer.h"
#include "engine/runtime/context.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs.h"
#include "engine/ui/ui_system.h"

// Handed to posix_spawn, so the child processes see the variables StartUp sets in this one.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Both the game's frames and the bare Box2D steps advance by this time, so the two sides simulate
// the same span.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kLevelScene = 1;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Takes its own copy, as it sorts. An even count averages the middle two: 4, 1, 3, 2 sorts to 1,
// 2, 3, 4 and gives 2.5. An empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Row {
    std::string name;
    std::string unit;  // "us" or "ms"
    double game = 0, bare = 0;
};
std::vector<Row> g_rows;

// Prints the result twice, as a table line for people and as a "=" line with fields split by "|"
// for the script. The ratio is game over bare, so 3 ms against 2 ms shows 1.50x; a bare time of 0
// shows 0.00x instead of dividing.
void Report(const Row& r) {
    g_rows.push_back(r);
    std::printf("%-52s %10.2f %s %10.2f %s %7.2fx\n", r.name.c_str(), r.game, r.unit.c_str(),
                r.bare, r.unit.c_str(), r.bare > 0 ? r.game / r.bare : 0.0);
    std::printf("= %s|%s|%.4f|%.4f\n", r.name.c_str(), r.unit.c_str(), r.game, r.bare);
    // Flushed at once, so finished figures are visible during a long run even when the output is
    // piped.
    std::fflush(stdout);
}

// ------------------------------------------------------------- the game

// A headless game world as the game runs one: its systems in frame order,
// the level scene with the preference "Level", drawing on demand.
struct Game {
    // Declared before the world, so it is in place when the constructor writes the preference and
    // is still there while the world is torn down.
    eng::Context context;  // seed 1, an in-memory preference store
    std::unique_ptr<eng::World> world;
    eng::DrawSystem* draw = nullptr;

    explicit Game(int level) {
        // Written before the scene loads, because the level to build is chosen by this preference.
        eng::Prefs::SetString("Level", std::to_string(level));
        eng::WorldSpec spec;
        spec.drawOnDemand = true;
        world = eng::MakeWorld(spec);
        draw = eng::DrawSystem::Of(*world);
        if (!eng::InstallScenes(*world) || !world->LoadSceneNow(kLevelScene)) {
            std::fprintf(stderr, "plonk_frame_bench: the level scene cannot be loaded\n");
            std::exit(1);
        }
    }
    ~Game() { world.reset(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }
    static eng::Vec2 ScreenOf(eng::Vec2 w) {
        eng::Camera* cam = eng::Camera::main();
        // Without a main camera the result is the screen's origin.
        return cam ? cam->WorldToScreenPoint({w.x, w.y, 0}).xy() : eng::Vec2{};
    }
    // A throw as the stored solutions write it: press on the waiting ball,
    // pull, hold two frames, let go.
    void Throw(eng::Vec2 ball, eng::Vec2 pull) {
        // The pointer is moved before it is pressed, so the press lands on the ball. A frame runs
        // after each change to let the input be seen before the next one; the whole throw takes 1
        // + 2 + 1 = 4 frames.
        eng::Input::SetPointerPosition(ScreenOf(ball));
        eng::Input::SetPointerDown(true);
        Frames(1);
        eng::Input::SetPointerPosition(ScreenOf(pull));
        Frames(2);
        eng::Input::SetPointerDown(false);
        Frames(1);
    }
    // Finds the b2World through the first object that has a body, since a Box2D body knows its
    // world. Null when no object has one.
    b2World* Box2D() const {
        auto* physics = world->FindSystem<eng::PhysicsSystem>();
        for (eng::Object* o : world->AllObjects())
            if (b2Body* b = physics->BodyOf(o->id())) return b->GetWorld();
        return nullptr;
    }
};

// ------------------------------------------------------------- bare Box2D

struct Recorder : b2ContactListener {
    // Fixture pairs that began touching in the latest step. Box2D calls the listener from within
    // Step, and Frame empties the list afterwards, so it does not grow from frame to frame.
    std::vector<std::pair<b2Fixture*, b2Fixture*>> begins;
    void BeginContact(b2Contact* c) override {
        begins.emplace_back(c->GetFixtureA(), c->GetFixtureB());
    }
};

// A copy of the game's Box2D world: the same bodies, shapes, masses and
// motion, without the engine around it.
struct Bare {
    b2World world;
    Recorder listener;
    // From a body of the game to its copy here. KinematicMoves uses it to turn the game's
    // velocities into moves for the copies.
    std::unordered_map<const b2Body*, b2Body*> cloneOf;
    // The copied bodies in creation order; Round takes its body count from here.
    std::vector<const b2Body*> sources;

    explicit Bare(const b2World& src) : world(src.GetGravity()) {
        world.SetContactListener(&listener);
        std::vector<const b2Body*> list;
        for (const b2Body* b = src.GetBodyList(); b; b = b->GetNext()) list.push_back(b);
        // Box2D puts new bodies first: make them oldest first, as the game did.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const b2Body* s = *it;
            b2BodyDef d;
            d.type = s->GetType();
            d.position = s->GetPosition();
            d.angle = s->GetAngle();
            d.linearVelocity = s->GetLinearVelocity();
            d.angularVelocity = s->GetAngularVelocity();
            d.linearDamping = s->GetLinearDamping();
            d.angularDamping = s->GetAngularDamping();
            d.allowSleep = s->IsSleepingAllowed();
            d.awake = s->IsAwake();
            d.fixedRotation = s->IsFixedRotation();
            d.bullet = s->IsBullet();
            d.enabled = s->IsEnabled();
            d.gravityScale = s->GetGravityScale();
            b2Body* c = world.CreateBody(&d);
            // Box2D lists fixtures newest first too, so they are turned round like the bodies.
            // Order of creation affects the order in which contacts are found and solved.
            std::vector<const b2Fixture*> fixtures;
            for (const b2Fixture* f = s->GetFixtureList(); f; f = f->GetNext())
                fixtures.push_back(f);
            for (auto f = fixtures.rbegin(); f != fixtures.rend(); ++f) {
                b2FixtureDef fd;
                // The shape is borrowed from the game just for the call: CreateFixture makes its
                // own clone.
                fd.shape = (*f)->GetShape();
                fd.friction = (*f)->GetFriction();
                fd.restitution = (*f)->GetRestitution();
                fd.density = (*f)->GetDensity();
                fd.isSensor = (*f)->IsSensor();
                fd.filter = (*f)->GetFilterData();
                c->CreateFixture(&fd);
            }
            // Creating fixtures recomputes the mass from their densities. The game's own mass,
            // centre and inertia are therefore written after the last fixture, or they would be
            // overwritten.
            if (d.type == b2_dynamicBody) {
                b2MassData md;
                s->GetMassData(&md);
                c->SetMassData(&md);
            }
            // Sleeping bodies cost a step next to nothing, so the copy has to start with the same
            // bodies asleep for the times to compare.
            c->SetAwake(s->IsAwake());
            cloneOf[s] = c;
            sources.push_back(s);
        }
    }

    // One kinematic body's motion for one frame. The body is the copy, not the game's, with its
    // linear and angular velocity.
    struct Move {
        b2Body* body;
        b2Vec2 v;
        float w;
    };
    // One frame: the kinematic bodies get this frame's velocities, one step,
    // the step's new contacts collected.
    void Frame(const std::vector<Move>& moves) {
        // Box2D moves kinematic bodies by their velocity alone, not by forces or contacts, so
        // setting the game's velocities is enough to make them follow the same path.
        for (const Move& m : moves) {
            m.body->SetLinearVelocity(m.v);
            m.body->SetAngularVelocity(m.w);
        }
        // Eight velocity and three position iterations. Changing them alters the cost of the bare
        // side and so the ratios of part (a).
        world.Step(static_cast<float>(kFrame), 8, 3);
        listener.begins.clear();
    }
};

// The kinematic velocities the game gave its bodies in the frame just run.
std::vector<Bare::Move> KinematicMoves(const b2World& src, const Bare& bare) {
    std::vector<Bare::Move> out;
    for (const b2Body* b = src.GetBodyList(); b; b = b->GetNext()) {
        // Static bodies stay put and dynamic ones are solved by the copy itself, so the kinematic
        // ones are all that must be fed in.
        if (b->GetType() != b2_kinematicBody) continue;
        // A body the game made after the copy was taken has no counterpart and is left out. The
        // lookup compares addresses and does not read the old body.
        auto it = bare.cloneOf.find(b);
        if (it == bare.cloneOf.end()) continue;
        out.push_back({it->second, b->GetLinearVelocity(), b->GetAngularVelocity()});
    }
    return out;
}

struct Scenario {
    int level;
    bool thrown;
    eng::Vec2 pull;  // the throw's pull point (world units) when thrown
    std::string name;
};

// One round: the game runs `frames` frames from its present state, each
// timed; then the bare copy taken at the start runs the same frames.
void Round(Game& g, int frames, double& gameUs, double& bareUs, std::size_t& bodies) {
    b2World* src = g.Box2D();
    Bare bare(*src);
    bodies = bare.sources.size();
    // One list per frame, kept because the bare side runs after all of the game's frames rather
    // than in step with them.
    std::vector<std::vector<Bare::Move>> moves(static_cast<std::size_t>(frames));
    Clock::duration game{};
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        g.world->Frame(kFrame);
        // The clock is read before the velocities are gathered, so that work is not charged to the
        // game.
        game += Clock::now() - t0;
        // The world is looked up anew after each frame. If no body is left, the frame's list stays
        // empty and the copies keep the velocities they had.
        if (b2World* now = g.Box2D())
            moves[static_cast<std::size_t>(i)] = KinematicMoves(*now, bare);
    }
    Clock::duration bareTime{};
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        bare.Frame(moves[static_cast<std::size_t>(i)]);
        bareTime += Clock::now() - t0;
    }
    // Total time to microseconds per frame: 0.06 s over 300 frames is 200 us.
    gameUs = Seconds(game) * 1e6 / frames;
    bareUs = Seconds(bareTime) * 1e6 / frames;
}

void FrameWork(int rounds) {
    const eng::Vec2 ball{-6, -1.82f};
    const std::vector<Scenario> scenarios = {
        {1, false, {}, "level 1 at rest"},
        {45, false, {}, "level 45 at rest"},
        {80, false, {}, "level 80 at rest"},
        // The first throw of its stored solution (seed 1).
        {79, true, {-6.9054f, -2.4914f}, "level 79 in flight"},
    };
    for (const Scenario& s : scenarios) {
        std::vector<double> game, bare;
        std::size_t bodies = 0;
        std::unique_ptr<Game> g;
        for (int r = 0; r < rounds; ++r) {
            double gu = 0, bu = 0;
            // At rest, one game serves all rounds, each going on from where the last one stopped.
            // A throw can be measured from its start just once, so it needs a fresh game every
            // round.
            if (!g || s.thrown) {
                // The old game goes before the new one is built, so two never exist at once;
                // input, preferences and the main camera are reached through static calls, not
                // through a world.
                g.reset();
                g = std::make_unique<Game>(s.level);
                g->Frames(60);  // the ball waits in the slingshot
                if (s.thrown) g->Throw(ball, s.pull);
            }
            // At 60 frames a second this is 3 seconds of flight or 5 seconds at rest. Both sides
            // run the same number.
            Round(*g, s.thrown ? 180 : 300, gu, bu, bodies);
            game.push_back(gu);
            bare.push_back(bu);
        }
        Report({"frame work, " + s.name + " (" + std::to_string(bodies) + " bodies)", "us",
                Median(game), Median(bare)});
    }
}

// ------------------------------------------------------------- drawing

// The draw list of one frame made bare: each textured quad becomes a copy of
// a texture pre-scaled to its exact on-screen size.
struct BareDraw {
    // A recorded call with its simpler form, if it has one. At most one of copy and fill is set:
    // copy draws the pre-scaled texture, fill a plain rectangle. With neither, geometry is
    // replayed as it was recorded.
    struct Item {
        bench::DrawCall call;
        SDL_Texture* exact = nullptr;  // owned
        SDL_FRect dst{};
        double angle = 0;
        bool copy = false, fill = false;
    };
    // Borrowed from the game's draw system, which must outlive this object.
    SDL_Renderer* ren;
    std::vector<Item> items;

    // Accepts just two triangles, 0-1-2 and 0-2-3, around four corners. The constructor relies on
    // this: corner 0 to 1 is one side, 0 to 3 the next, and 0 to 2 the diagonal.
    static bool Quad(const bench::DrawCall& c) {
        static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
        return c.vertices.size() == 4 && c.indices.size() == 6 &&
               std::equal(c.indices.begin(), c.indices.end(), kIdx);
    }
    // A copied texture has one tint for its whole area, so corners of different colours cannot be
    // drawn that way and stay geometry.
    static bool SameColour(const bench::DrawCall& c) {
        for (const SDL_Vertex& v : c.vertices)
            if (std::memcmp(&v.color, &c.vertices[0].color, sizeof(SDL_Color)) != 0) return false;
        return true;
    }

    // Draws the source area once into a new texture of w by h pixels, so scaling and flipping are
    // paid here and not in the timed frames. The caller owns the result; null when the texture
    // cannot be made. The source texture's state and the render target are put back, as both
    // belong to the game.
    SDL_Texture* Exact(SDL_Texture* src, const SDL_Rect* srcRect, int w, int h,
                       SDL_RendererFlip flip) {
        SDL_Texture* t =
            SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t) return nullptr;
        SDL_Texture* before = SDL_GetRenderTarget(ren);
        SDL_SetRenderTarget(ren, t);
        SDL_RenderSetClipRect(ren, nullptr);
        // A new target texture has undefined contents, so it starts out fully transparent.
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 0);
        SDL_RenderClear(ren);
        SDL_BlendMode mode;
        SDL_GetTextureBlendMode(src, &mode);
        Uint8 r, g, b, a;
        SDL_GetTextureColorMod(src, &r, &g, &b);
        SDL_GetTextureAlphaMod(src, &a);
        // Without blending, colour and alpha arrive as they are in the source instead of being
        // mixed with the cleared pixels. The neutral tint keeps the game's current tint out of the
        // result, where it would otherwise be applied a second time on replay.
        SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(src, 255, 255, 255);
        SDL_SetTextureAlphaMod(src, 255);
        SDL_RenderCopyEx(ren, src, srcRect, nullptr, 0, nullptr, flip);
        SDL_SetTextureBlendMode(src, mode);
        SDL_SetTextureColorMod(src, r, g, b);
        SDL_SetTextureAlphaMod(src, a);
        SDL_SetRenderTarget(ren, before);
        // The result is drawn over a background, so its alpha has to count from here on.
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    BareDraw(SDL_Renderer* r, const std::vector<bench::DrawCall>& calls) : ren(r) {
        for (const bench::DrawCall& c : calls) {
            Item it;
            it.call = c;
            if (c.kind == bench::DrawCall::Kind::Geometry && Quad(c) && SameColour(c)) {
                const SDL_Vertex* v = c.vertices.data();
                // The two sides that meet at corner 0. Their lengths give the quad's size whatever
                // its rotation, and the middle of the diagonal gives its centre.
                float dx = v[1].position.x - v[0].position.x,
                      dy = v[1].position.y - v[0].position.y;
                float ex = v[3].position.x - v[0].position.x,
                      ey = v[3].position.y - v[0].position.y;
                float w = std::hypot(dx, dy), h = std::hypot(ex, ey);
                float cx = (v[0].position.x + v[2].position.x) / 2;
                float cy = (v[0].position.y + v[2].position.y) / 2;
                // The upright rectangle of the same size around the same centre, which SDL then
                // turns about that centre. Corners (10,20), (50,20), (50,30), (10,30) give width
                // 40, height 10 and centre (30,25), so the rectangle starts at (10,20) and the
                // angle is 0.
                it.dst = {cx - w / 2, cy - h / 2, w, h};
                // With y pointing down, a positive angle turns clockwise, which is also how SDL
                // counts its degrees.
                it.angle = std::atan2(dy, dx) * 180.0 / M_PI;
                SDL_Color col = v[0].color;
                if (!c.texture) {
                    // SDL cannot fill a turned rectangle, so a rotated quad without a texture is
                    // left as geometry.
                    it.fill = std::fabs(it.angle) < 1e-3;
                } else {
                    int tw = 0, th = 0;
                    SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
                    // Texture coordinates are fractions of the texture's size: 0.25 to 0.75 of 256
                    // pixels becomes x 64, width 128. Taking the smaller and larger value keeps
                    // the size positive when the picture is mirrored; the mirroring becomes a flip
                    // below.
                    float u0 = std::min(v[0].tex_coord.x, v[1].tex_coord.x);
                    float u1 = std::max(v[0].tex_coord.x, v[1].tex_coord.x);
                    float t0 = std::min(v[0].tex_coord.y, v[3].tex_coord.y);
                    float t1 = std::max(v[0].tex_coord.y, v[3].tex_coord.y);
                    SDL_Rect srcRect{static_cast<int>(std::lround(u0 * tw)),
                                     static_cast<int>(std::lround(t0 * th)),
                                     std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
                                     std::max(1, static_cast<int>(std::lround((t1 - t0) * th)))};
                    int flip = SDL_FLIP_NONE;
                    // Coordinates that run backwards along a side mean a mirrored picture. Both
                    // flips can apply together, so they are gathered as bits in an int.
                    if (v[0].tex_coord.x > v[1].tex_coord.x) flip |= SDL_FLIP_HORIZONTAL;
                    if (v[0].tex_coord.y > v[3].tex_coord.y) flip |= SDL_FLIP_VERTICAL;
                    it.exact =
                        Exact(c.texture, &srcRect, std::max(1, static_cast<int>(std::lround(w))),
                              std::max(1, static_cast<int>(std::lround(h))),
                              static_cast<SDL_RendererFlip>(flip));
                    if (it.exact) {
                        // The corner colour becomes the texture's tint. Setting it once is enough,
                        // since this texture serves this one item.
                        SDL_SetTextureColorMod(it.exact, col.r, col.g, col.b);
                        SDL_SetTextureAlphaMod(it.exact, col.a);
                        it.copy = true;
                    }
                }
                // Geometry is recorded without a colour of its own, so the fill in Frame takes the
                // corners' colour from here.
                it.call.color = col;
            } else if ((c.kind == bench::DrawCall::Kind::Copy ||
                        c.kind == bench::DrawCall::Kind::CopyEx) &&
                       c.texture && c.hasRect) {
                // The source was recorded from whole pixels, so the casts lose nothing. Without
                // one the pointer stays null and the whole texture is used.
                SDL_Rect srcRect{};
                const SDL_Rect* sp = nullptr;
                if (c.hasSrc) {
                    srcRect = {static_cast<int>(c.src.x), static_cast<int>(c.src.y),
                               static_cast<int>(c.src.w), static_cast<int>(c.src.h)};
                    sp = &srcRect;
                }
                it.dst = c.dst;
                it.angle = c.angle;
                // The flip goes into the pre-scaled texture, which leaves just the angle for the
                // replay.
                it.exact = Exact(c.texture, sp, std::max(1, static_cast<int>(std::lround(c.dst.w))),
                                 std::max(1, static_cast<int>(std::lround(c.dst.h))), c.flip);
                if (it.exact) {
                    SDL_SetTextureColorMod(it.exact, c.color.r, c.color.g, c.color.b);
                    SDL_SetTextureAlphaMod(it.exact, c.color.a);
                    it.copy = true;
                }
            }
            // Kept in recorded order, simplified or not: later items paint over earlier ones, and
            // a clip holds for those that follow it.
            items.push_back(std::move(it));
        }
    }
    // Must run while the renderer is alive, because destroying a renderer frees its textures as
    // well. Drawing declares this after the game, so it goes first.
    ~BareDraw() {
        for (Item& it : items)
            if (it.exact) SDL_DestroyTexture(it.exact);
    }

    void Frame() {
        for (const Item& it : items) {
            const bench::DrawCall& c = it.call;
            switch (c.kind) {
                case bench::DrawCall::Kind::Clear:
                    SDL_SetRenderDrawColor(ren, c.color.r, c.color.g, c.color.b, c.color.a);
                    SDL_RenderClear(ren);
                    break;
                case bench::DrawCall::Kind::Clip:
                    SDL_RenderSetClipRect(ren, c.hasRect ? &c.clip : nullptr);
                    break;
                case bench::DrawCall::Kind::FillRect:
                    SDL_SetRenderDrawColor(ren, c.color.r, c.color.g, c.color.b, c.color.a);
                    SDL_RenderFillRectF(ren, c.hasRect ? &c.dst : nullptr);
                    break;
                default:
                    if (it.copy) {
                        // Rounded in the same way as the size given to Exact, so pixels are copied
                        // one to one: a width of 39.6 is 40 in both places. For anything below a
                        // thousandth of a degree the plain copy is used, which needs no rotation.
                        SDL_Rect d{static_cast<int>(std::lround(it.dst.x)),
                                   static_cast<int>(std::lround(it.dst.y)),
                                   static_cast<int>(std::lround(it.dst.w)),
                                   static_cast<int>(std::lround(it.dst.h))};
                        if (std::fabs(it.angle) < 1e-3)
                            SDL_RenderCopy(ren, it.exact, nullptr, &d);
                        else
                            SDL_RenderCopyEx(ren, it.exact, nullptr, &d, it.angle, nullptr,
                                             SDL_FLIP_NONE);
                    } else if (it.fill) {
                        SDL_SetRenderDrawColor(ren, c.color.r, c.color.g, c.color.b, c.color.a);
                        SDL_RenderFillRectF(ren, &it.dst);
                    } else if (!c.vertices.empty()) {
                        // What has no simpler form: other meshes, quads with mixed corner colours
                        // and turned quads without a texture. A null index pointer makes SDL take
                        // the vertices in order.
                        SDL_RenderGeometry(ren, c.texture, c.vertices.data(),
                                           static_cast<int>(c.vertices.size()),
                                           c.indices.empty() ? nullptr : c.indices.data(),
                                           static_cast<int>(c.indices.size()));
                    }
                    break;
            }
        }
        // The last recorded clip would otherwise still cut whatever is drawn next, the game's
        // frames included.
        SDL_RenderSetClipRect(ren, nullptr);
        // SDL queues drawing commands. Flushing carries them out here, inside the time being
        // measured.
        SDL_RenderFlush(ren);
    }
};

void Drawing(int rounds) {
    for (int level : {80, 1}) {
        Game g(level);
        // Two seconds of game time pass first. After that the world stands still, so both sides
        // keep drawing the same moment.
        g.Frames(120);
        eng::DrawSystem& draw = *g.draw;
        auto render = [&] {
            draw.Draw();  // on demand: marks the picture stale
            draw.LatestFrame();
        };
        render();  // rasterises what the frame needs
        // The second picture is recorded, not the first, so one-off work such as rasterising stays
        // out of the list.
        bench::Record(true);
        render();
        bench::Record(false);
        std::vector<bench::DrawCall> calls = bench::Take();
        // Clips and clears are replayed too, but the label counts just the calls that draw
        // something.
        std::size_t drawCalls = 0;
        for (const auto& c : calls)
            if (c.kind != bench::DrawCall::Kind::Clip && c.kind != bench::DrawCall::Kind::Clear)
                ++drawCalls;
        // Recording is off by now; the setup and the replay go through the same wrapped SDL
        // functions and would be added to the list.
        BareDraw bare(draw.renderer().sdl(), calls);
        // $PLONK_BENCH_SHOTS: both pictures, to check that they match.
        if (const char* shots = std::getenv("PLONK_BENCH_SHOTS")) {
            std::string stem = std::string(shots) + "/level" + std::to_string(level);
            render();
            draw.renderer().SavePng(stem + "_game.png");
            bare.Frame();
            draw.renderer().SavePng(stem + "_bare.png");
        }
        // One replay without the clock, as the game's side has also drawn before it is timed.
        bare.Frame();
        constexpr int kFrames = 20;
        std::vector<double> game, bareMs;
        // The middle clock reading ends the game's share and starts the bare one. Each round draws
        // 20 pictures a side, so 50 ms for a share counts as 2.5 ms a frame.
        for (int r = 0; r < rounds; ++r) {
            auto t0 = Clock::now();
            for (int i = 0; i < kFrames; ++i) render();
            auto t1 = Clock::now();
            for (int i = 0; i < kFrames; ++i) bare.Frame();
            auto t2 = Clock::now();
            game.push_back(Seconds(t1 - t0) * 1e3 / kFrames);
            bareMs.push_back(Seconds(t2 - t1) * 1e3 / kFrames);
        }
        Report({"drawing, level " + std::to_string(level) + " frame (" + std::to_string(drawCalls) +
                    " draw calls)",
                "ms", Median(game), Median(bareMs)});
    }
}

// ------------------------------------------------------------- start-up

// Wall time of a whole process, from spawn to exit.
double RunProcess(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, which outlive the call. The list must end with a
    // null.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Descriptors 1 and 2 are the child's output and errors. Sent to /dev/null, they cannot mix
    // with the result lines printed here.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    auto t0 = Clock::now();
    pid_t pid = 0;
    // This call does not search $PATH, so the first argument has to be a path to the program. It
    // returns an error number, with 0 for success.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "plonk_frame_bench: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double s = Seconds(Clock::now() - t0);
    posix_spawn_file_actions_destroy(&fa);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "plonk_frame_bench: %s exited with %d\n", argv[0], status);
    return s;
}

void StartUp(int rounds, const std::string& self) {
    // The process id in the name keeps runs at the same time apart.
    fs::path data = fs::temp_directory_path() / ("plonk_bench_start_" + std::to_string(getpid()));
    fs::create_directories(data);
    // Set in this process and inherited by both children; with SDL's dummy driver no sound device
    // is opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    struct Mode {
        std::string name;
        bool headless;
    };
    std::vector<Mode> modes{{"start-up to first frame, headless (menu)", true}};
    const char* display = std::getenv("DISPLAY");
    // An empty $DISPLAY counts as none, and the window figure is then left out.
    if (display && *display) modes.push_back({"start-up to first frame, window (menu)", false});
    for (const Mode& m : modes) {
        std::vector<std::string> game{PLONK_GAME_BIN, "--frames", "1", "--data-dir", data.string()};
        // The bare side is this same program started again, so both sides include the cost of
        // launching a process.
        std::vector<std::string> bare{self, "--bare-start", m.headless ? "headless" : "window"};
        if (m.headless) game.insert(game.begin() + 1, "--headless");
        std::vector<double> g, b;
        RunProcess(game);  // warm the file cache
        // At least five rounds even when fewer are asked for: with --rounds 2 this still runs 5.
        for (int r = 0; r < std::max(rounds, 5); ++r) {
            g.push_back(RunProcess(game) * 1e3);
            b.push_back(RunProcess(bare) * 1e3);
        }
        Report({m.name, "ms", Median(g), Median(b)});
    }
    // With an error code the removal reports failure instead of throwing, so a leftover folder
    // does not end the run.
    std::error_code ec;
    fs::remove_all(data, ec);
}

// The bare program of (c): the same target, cleared and shown once.
int BareStart(bool headless) {
    if (headless) {
        // A software renderer draws into a surface in memory, so no window or video driver is
        // needed. Nothing is presented; the flush is what makes the clear happen.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        SDL_SetRenderDrawColor(r, 30, 60, 90, 255);
        SDL_RenderClear(r);
        SDL_RenderFlush(r);
        // The renderer draws into the surface, so it has to go first.
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(s);
        return 0;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                     720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r =
        w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
          : nullptr;
    // Falls back to software when no accelerated renderer with vsync can be had.
    if (!r && w) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (r) {
        SDL_SetRenderDrawColor(r, 30, 60, 90, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        SDL_DestroyRenderer(r);
    }
    if (w) SDL_DestroyWindow(w);
    SDL_Quit();
    // The exit code is 0 when a renderer was made; RunProcess prints a line for any other.
    return r ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    std::string only;
    // Options are read in order, and the start and profile modes return on the spot, so what
    // follows them is not looked at. An option without its value falls through to the usage text
    // and exit code 2.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--bare-start" && i + 1 < argc)
            return BareStart(std::string(argv[i + 1]) == "headless");
        if (a == "--profile" && i + 2 < argc) {
            // Only the game's frames of one level at rest, for a profiler.
            eng::Log::SetEcho(false);
            eng::Screen::SetSize(1280, 720);
            Game g(std::atoi(argv[i + 1]));
            // The 60 extra frames let the level settle, as in FrameWork. A profiler counts them
            // too, along with the loading.
            g.Frames(60 + std::atoi(argv[i + 2]));
            return 0;
        }
        if (a == "--profile-bare" && i + 2 < argc) {
            eng::Log::SetEcho(false);
            eng::Screen::SetSize(1280, 720);
            Game g(std::atoi(argv[i + 1]));
            g.Frames(60);
            b2World* src = g.Box2D();
            if (!src) return 1;
            Bare bare(*src);
            // A negative count is raised to 0, and then neither side runs any further frames,
            // which gives the run to subtract.
            std::vector<std::vector<Bare::Move>> moves(
                static_cast<std::size_t>(std::max(0, std::atoi(argv[i + 2]))));
            // The game finishes all its frames before the copy starts, as in Round, so the
            // velocities of every frame are at hand.
            for (auto& m : moves) {
                g.Frames(1);
                if (b2World* now = g.Box2D()) m = KinematicMoves(*now, bare);
            }
            for (const auto& m : moves) bare.Frame(m);
            return 0;
        }
        if (a == "--rounds" && i + 1 < argc) {
            // Text that is not a number reads as 0 and is raised to 1.
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: plonk_frame_bench [--rounds N] [--only a|b|c]\n");
            return 2;
        }
    }
    eng::Log::SetEcho(false);
    // Fixed before any game is built, so the pictures have one size and figures from different
    // runs can be compared.
    eng::Screen::SetSize(1280, 720);
    fs::path data = fs::temp_directory_path() / ("plonk_bench_" + std::to_string(getpid()));
    // A folder of its own keeps the bench's files apart from other saved data; it is removed at
    // the end.
    eng::DataFolder::SetPath(data);
    // The widths match Report: a figure takes 10 characters, a space and a two-letter unit, 13 in
    // all, and the ratio 7 and its "x", 8 in all.
    std::printf("%-52s %13s %13s %8s\n", "figure (median of rounds)", "game", "bare", "ratio");
    if (only.empty() || only == "a") FrameWork(rounds);
    if (only.empty() || only == "b") Drawing(rounds);
    if (only.empty() || only == "c") StartUp(rounds, argv[0]);
    std::error_code ec;
    fs::remove_all(data, ec);
    return 0;
}
