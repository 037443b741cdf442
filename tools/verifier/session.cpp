/*
 * Plays a level in the real game world without drawing it, one frame at a time, and reports what
 * each throw did. A ThreadSetup gives its thread a data folder and, for layouts that come as
 * files, an asset root with those files swapped in; TrialContext passes these options to the
 * sessions begun on that thread. Begin builds the world and steps it until the slingshot can be
 * used, and Gather then records the layout's facts. After that a caller uses Throw and AwaitNext
 * in turn. Pots are known throughout by their index in potIds_, and time is counted in frames_.
 */
#include "tools/verifier/session.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "engine/assets/scenes.h"
#include "engine/audio/audio_system.h"
#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/per_thread.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/runtime/context.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/common/bird.h"
#include "game/level/game_manager.h"
#include "game/level/game_process.h"
#include "game/level/pig.h"
#include "game/level/slingshot.h"
#include "game/services/played_layout.h"
#include "tools/verifier/trial_folder.h"

namespace verifier {
namespace {

namespace fs = std::filesystem;

// Counts the frames of all sessions on all threads. It orders no other data, so relaxed increments
// are enough.
std::atomic<unsigned long long> g_frames{0};
constexpr int kLevelScene = 1;

// The shipped assets as the verifier found them (before any thread changed
// its root).
const fs::path& ShippedRoot() {
    // Set at the first call and kept from then on, so that call has to come before SetAssetRoot
    // points the thread at an overlay. The path is made absolute because links made from it must
    // not depend on the folder they sit in.
    static const fs::path root = fs::absolute(eng::AssetRoot());
    return root;
}

// The process's folder for trial files; throws when there can be none.
std::shared_ptr<TrialFolder> HeldFolder() {
    std::string why;
    auto folder = TrialFolder::Acquire(&why);
    if (!folder) throw std::runtime_error("cannot make temporary files (" + why + ")");
    return folder;
}

// Makes `to` a link to `from` (or, with copy, a copy of it) in one rename,
// so that another thread reading `to` sees the old or the new file whole.
// The folder is the process's own, so no one else has placed anything
// there; a failure is the system's (a full disk) and is reported.
void Place(const fs::path& from, const fs::path& to, bool copy) {
    std::error_code ec;
    fs::path tmp = to;
    // The thread id keeps two threads that place the same file from writing to one temporary name.
    tmp += ".tmp" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    // A leftover of an interrupted attempt would make the link or copy fail. The error is cleared
    // so that trouble in removing it does not count against the steps below.
    fs::remove_all(tmp, ec);
    ec.clear();
    if (copy) {
        fs::copy_file(from, tmp, ec);
    } else {
        if (fs::is_directory(from))
            fs::create_directory_symlink(from, tmp, ec);
        else
            fs::create_symlink(from, tmp, ec);
        // Where links cannot be made (Windows without the privilege), a copy.
        if (ec) {
            ec.clear();
            fs::copy(from, tmp, fs::copy_options::recursive, ec);
        }
    }
    if (!ec) fs::rename(tmp, to, ec);
    // Every step above reports into the same ec, and the rename is skipped once one has failed, so
    // this single test covers them all.
    if (ec)
        throw std::runtime_error("cannot make temporary files (" + to.string() + ": " +
                                 ec.message() + ")");
}

// An asset root that links every shipped asset, with templates/Levels/ a
// folder of its own in which the swapped-in layouts replace the shipped
// ones. Shared by the process; brought up to date by every caller.
fs::path OverlayRoot(const std::vector<LevelSource>& sources) {
    static std::mutex m;
    // Callers take turns, since the checks for existing entries and the placing that follows must
    // not interleave. A second caller finds the links already there and skips them.
    std::lock_guard lock(m);
    std::shared_ptr<TrialFolder> folder = HeldFolder();
    fs::path root = folder->path() / "assets";
    const fs::path shipped = ShippedRoot();
    std::error_code ec;
    fs::create_directories(root / "templates" / "Levels", ec);
    if (ec)
        throw std::runtime_error("cannot make temporary files (" + root.string() + ": " +
                                 ec.message() + ")");
    // "templates" is left out because it must be a real folder here. Were it a link, the layouts
    // placed below would be written into the shipped assets.
    for (const auto& e : fs::directory_iterator(shipped, ec))
        if (e.path().filename() != "templates" && !fs::exists(root / e.path().filename()))
            Place(e.path(), root / e.path().filename(), false);
    for (const auto& e : fs::directory_iterator(shipped / "templates", ec))
        if (e.path().filename() != "Levels" &&
            !fs::exists(root / "templates" / e.path().filename()))
            Place(e.path(), root / "templates" / e.path().filename(), false);
    std::set<std::string> swapped;
    for (const auto& s : sources) {
        if (s.layoutFile.empty()) continue;
        std::string name = "Level" + std::to_string(s.level) + ".json";
        swapped.insert(name);
        // A copy rather than a link, so a later edit of the caller's file does not reach trials
        // already running. If two sources name the same level, the later one stays.
        Place(fs::absolute(s.layoutFile), root / "templates" / "Levels" / name, true);
    }
    // These links are placed again on every call, without an existence test, so that a shipped
    // level replaced by an earlier caller's layout comes back when the present sources do not swap
    // it.
    for (const auto& e : fs::directory_iterator(shipped / "templates" / "Levels", ec))
        if (!swapped.count(e.path().filename().string()))
            Place(e.path(), root / "templates" / "Levels" / e.path().filename(), false);
    return root;
}

}  // namespace

std::filesystem::path SwapAssetRoot(const std::vector<LevelSource>& sources) {
    return OverlayRoot(sources);
}

void NoteShippedAssets() {
    (void)ShippedRoot();
}

namespace {

// Throw aims in world units but the pointer moves in screen pixels, so both its positions pass
// through the main camera. Without a camera the result is the zero point.
eng::Vec2 ScreenOf(eng::Vec2 world) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return {};
    return cam->WorldToScreenPoint({world.x, world.y, 0}).xy();
}

}  // namespace

// The name carries no ".json", while OverlayRoot writes the file with it: level 3 is
// "Levels/Level3" here and Level3.json on disk. The two must change together.
std::string LayoutTemplatePath(const LevelSource& source) {
    return "Levels/Level" + std::to_string(source.level);
}

unsigned long long TotalFramesSimulated() {
    return g_frames.load();
}

// ------------------------------------------------------------- ThreadSetup

namespace {
// The options of the calling thread's ThreadSetup, if it has one.
eng::PerThread<const eng::ContextOptions*> g_threadOptions;
// Returns a reference to the thread's slot, so ThreadSetup can both read the current options and
// replace them.
const eng::ContextOptions*& ThreadOptions() {
    return *g_threadOptions;
}
}  // namespace

// The options in force before are kept in outer_, so setups can nest on one thread. They must end
// in reverse order and on the thread that made them, or the slot is left pointing at options that
// are gone.
ThreadSetup::ThreadSetup(const std::vector<LevelSource>& sources) : outer_(ThreadOptions()) {
    (void)ShippedRoot();
    eng::Log::SetEcho(false);
    static std::atomic<int> serial{0};
    folder_ = HeldFolder();
    // The serial number is shared by all threads, so each setup has a folder to itself: data0,
    // data1 and so on.
    dataDir_ = folder_->path() / ("data" + std::to_string(serial++));
    options_.dataDir = dataDir_;
    options_.screenWidth = kScreenWidth;
    options_.screenHeight = kScreenHeight;
    // Only layouts given as files need the overlay. One given as a tree is handed over in memory
    // by Session::Begin.
    bool swapped = std::any_of(sources.begin(), sources.end(),
                               [](const LevelSource& s) { return !s.layoutFile.empty(); });
    if (swapped) {
        // The overlay's files may have changed since this thread last read
        // them: setting the root starts its caches afresh. The trials keep
        // it (their contexts are given no root), so they read it once.
        fs::path overlay = OverlayRoot(sources);
        outerRoot_ = eng::AssetRoot();
        eng::SetAssetRoot(overlay);
        rootSwapped_ = true;
    }
    // Published last: if OverlayRoot throws, the destructor does not run, and the slot must still
    // hold the outer options, not the address of a dead object.
    ThreadOptions() = &options_;
}

ThreadSetup::~ThreadSetup() {
    ThreadOptions() = outer_;
    // The overlay goes with the folder once no one holds it: the thread
    // reads from where it read before.
    if (rootSwapped_) eng::SetAssetRoot(outerRoot_);
    // The error is dropped on purpose, as a destructor must not throw over a folder that cannot be
    // removed.
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
}

// Returns a copy, so a session can outlive changes to the slot. The seed is fixed at 1 so that
// trials start alike; on a thread with no ThreadSetup the other options keep their defaults.
eng::ContextOptions TrialContext() {
    eng::ContextOptions o;
    if (const eng::ContextOptions* t = ThreadOptions()) o = *t;
    o.seed = 1;
    return o;
}

// ----------------------------------------------------------------- Session

Session::Session(const LevelSource& source, std::vector<int> choices)
    : source_(source), choices_(std::move(choices)), used_(std::make_shared<std::size_t>(0)) {}

Session::~Session() {
    // The world goes before the context it was built in, and Begin keeps the same order when it
    // starts over. The thread's played layout is put back afterwards, and only if Begin had
    // replaced it.
    world_.reset();
    context_.reset();
    if (playedSaved_) {
        if (playedTree_)
            game::PlayedLayout::Set(std::move(*playedTree_), playedHome_);
        else
            game::PlayedLayout::Clear();
    }
}

// Returns true once the first ball can be thrown and the facts are gathered; otherwise it puts the
// reason in why, if given. Throw and AwaitNext use the world made here, so they need a successful
// Begin first.
bool Session::Begin(std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    world_.reset();
    context_.reset();
    context_.emplace(TrialContext());
    eng::Prefs::SetString("Level", std::to_string(source_.level));
    auto choices = std::make_shared<std::vector<int>>(choices_);
    auto used = used_;
    // Replaces chance with the given choices, taken in order as offsets from min. With choices {2,
    // 0} and min 0 the picks are 2, 0, and then 0 for each later one. The lambda shares ownership
    // of the list and the counter, so both stay valid while the chooser is installed, and the
    // session can see how many picks were made.
    eng::Random::SetChooser([choices, used](int min, int) {
        std::size_t i = (*used)++;
        return min + (i < choices->size() ? (*choices)[i] : 0);
    });

    // The game's world; nothing is drawn.
    eng::WorldSpec spec;
    spec.target = eng::WorldSpec::Target::None;
    world_ = eng::MakeWorld(spec);
    if (!eng::InstallScenes(*world_)) return fail("the scene list cannot be read");
    if (source_.tree) {
        // The level builder takes the thread's played layout when it starts.
        if (!playedSaved_) {
            playedSaved_ = true;
            if (const auto* t = game::PlayedLayout::Tree()) playedTree_ = *t;
            playedHome_ = game::PlayedLayout::HomeScene();
        }
        game::PlayedLayout::Set(*source_.tree, "");
    }
    if (!world_->LoadSceneNow(kLevelScene)) return fail("the level scene cannot be loaded");
    if (!source_.layoutFile.empty() && !source_.tree) {
        // A level past the scene's list gets an entry, before the builder
        // starts (its first frame).
        auto* builder = world_->FindObjectOfType<game::GameProcess>();
        if (!builder) return fail("the level scene has no level builder");
        auto& list = builder->LevelList;
        // Levels count from 1 and the list from 0, so level 12 needs at least 12 entries and uses
        // entry 11.
        if (static_cast<int>(list.size()) < source_.level)
            list.resize(static_cast<std::size_t>(source_.level));
        list[static_cast<std::size_t>(source_.level - 1)].path = LayoutTemplatePath(source_);
    }
    // Play gets 600 frames to begin. The facts are gathered in the very frame it is ready, before
    // a throw can change the layout.
    for (int i = 0; i < 60 * 10; ++i) {
        Step();
        if (Ready()) {
            Gather();
            if (facts_.pots.empty()) return fail("the layout has no pots");
            return true;
        }
    }
    // A layout that fails to load shows up here only as play that never starts, so the log lines
    // that mention assets or the level are added to the message as the likely cause.
    std::string warnings;
    for (const auto& line : eng::Log::Lines())
        if (line.find("ASSETS") != std::string::npos || line.find("LEVEL") != std::string::npos)
            warnings += (warnings.empty() ? "" : "; ") + line;
    return fail("play never starts" + (warnings.empty() ? "" : " (" + warnings + ")"));
}

// The one place where the world advances. Throw and AwaitNext measure their limits in frames_, so
// stepping the world elsewhere would make those limits and the flight times wrong.
void Session::Step() {
    world_->Frame(kFrameTime);
    ++frames_;
    g_frames.fetch_add(1, std::memory_order_relaxed);
}

game::GameManager* Session::Controller() const {
    // Found once and kept by handle: the play controller lives as long as
    // the scene, and its object is switched on only once the level is built.
    if (game::GameManager* gm = controller_.get()) return gm;
    controller_ = world_->FindObjectOfType<game::GameManager>();
    return controller_.get();
}

// The game state alone does not show that a ball can be taken: the slingshot must also be switched
// on and idle, and its ball still unthrown. Begin and AwaitNext both wait for this, so a Throw
// after either finds a ball to press.
bool Session::Ready() const {
    game::GameManager* gm = Controller();
    if (!gm || gm->CurrentGameState != game::GameState::BirdMovingToSlingshot) return false;
    game::SlingShot* s = gm->slingshot.get();
    if (!s || !s->enabled() || s->slingshotState != game::SlingshotState::Idle) return false;
    eng::Object* ball = s->BirdToThrow.get();
    if (!ball) return false;
    auto* bird = ball->GetComponent<game::Bird>();
    return bird && bird->State() == game::BirdState::BeforeThrown;
}

// Fills facts_.pots and potIds_ side by side, so one index names the same pot in both, and in
// Highlighted, Standing and the results of Throw. An entry added to or skipped in one list must be
// treated the same in the other. Begin calls this only after Ready, which is why the controller
// and slingshot are not tested.
void Session::Gather() {
    facts_ = {};
    potIds_.clear();
    game::GameManager* gm = Controller();
    game::SlingShot* s = gm->slingshot.get();
    auto fork = [](const eng::Handle<eng::Object>& h) {
        return h ? h->transform().position().xy() : eng::Vec2{};
    };
    facts_.bandCentre = (fork(s->LeftSlingshotOrigin) + fork(s->RightSlingshotOrigin)) * 0.5f;
    facts_.waitPoint = fork(s->BirdWaitPosition);
    facts_.balls = static_cast<int>(gm->Birds.size());
    if (gm->Pigs) {
        for (const auto& h : *gm->Pigs) {
            eng::Object* o = h.get();
            if (!o) continue;
            PotInfo p;
            p.name = o->name();
            p.position = o->transform().position().xy();
            if (auto* c = o->GetComponent<eng::CircleCollider2D>()) {
                eng::Vec3 sc = o->transform().lossyScale();
                // A circle stays a circle under uneven scale, so the larger axis decides; fabs
                // allows for mirrored objects. Radius 0.5 at scale (0.8, -1.2) gives 0.6.
                p.radius = c->radius * std::max(std::fabs(sc.x), std::fabs(sc.y));
            }
            if (auto* pig = o->GetComponent<game::Pig>()) {
                p.onOff = pig->IsOnOff;
                p.ring = pig->IsRing;
            }
            facts_.rings += p.ring;
            facts_.onOff += p.onOff;
            facts_.pots.push_back(p);
            potIds_.push_back(o->id());
        }
    }
    GatherView();
    // Features of the layout beside its pots.
    for (eng::Object* o : world_->AllObjects()) {
        // Pots are already counted and balls are not part of the layout; objects switched off play
        // no part.
        if (!o->activeInHierarchy() || o->CompareTag("Pig") || o->CompareTag("Bird")) continue;
        if (o->GetComponent<game::Brick>()) ++facts_.bricks;
        bool spinner = o->GetComponent<game::Rotation>() != nullptr;
        facts_.spinners += spinner;
        auto* col = o->GetComponent<eng::Collider2D>();
        // A spinner or brick with a collider has its own count and must not be a wall as well.
        // Triggers stop nothing, so they are left out.
        if (!col || col->isTrigger || spinner || o->GetComponent<game::Brick>()) continue;
        // Walls and ledges: colliders inside the layout (not the scene's own).
        for (eng::Transform* t = o->transform().parent(); t; t = t->parent())
            if (t->gameObject().GetComponent<game::LevelReader>()) {
                ++facts_.walls;
                break;
            }
    }
}

void Session::GatherView() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    constexpr int kWidth = kScreenWidth, kHeight = kScreenHeight;
    float half = eng::ViewHalfHeight(cam->orthographicSize, cam->referenceAspect, kWidth, kHeight);
    eng::Vec2 at = cam->transform().position().xy();
    // The product with half is a float before the division, so the integer width and height are
    // not truncated: half 5 on a 16 by 9 screen gives 8.89 across.
    eng::Vec2 extent{half * kWidth / kHeight, half};
    facts_.viewMin = at - extent;
    facts_.viewMax = at + extent;
    constexpr float kSlack = 0.01f;  // world units
    eng::Object* canvas = nullptr;
    for (eng::Object* o : world_->AllObjects())
        if (!o->transform().parent() && o->name() == "LevelCanvas") canvas = o;
    if (!canvas) return;
    // An object that reaches out is reported once, not again for its parts.
    auto visit = [&](auto& self, eng::Object& o) -> void {
        // Returning here skips the whole subtree, since children of an object that is switched off
        // are not shown either.
        if (!o.activeSelf()) return;
        bool reported = false;
        auto* col = o.GetComponent<eng::Collider2D>();
        bool solid = col && !col->isTrigger;
        // Objects without an image or a solid collider, and those without a rect, are not measured
        // themselves, but their children still are.
        if ((o.GetComponent<eng::Image>() || solid) && o.transform().isRect()) {
            eng::Rect r = o.transform().rect();
            eng::Affine m = o.transform().worldMatrix();
            eng::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
            // All four corners are needed because a rotated rect may reach furthest at any of
            // them: a square of side 2 turned by 45 degrees spans 1.41 each way, not 1.
            for (eng::Vec2 c : {eng::Vec2{r.x, r.y}, eng::Vec2{r.x + r.w, r.y},
                                eng::Vec2{r.x, r.y + r.h}, eng::Vec2{r.x + r.w, r.y + r.h}}) {
                eng::Vec2 w = m.Apply(c);
                lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
                hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
            }
            std::string where;
            auto edge = [&](const char* axis, float v) {
                char text[32];
                std::snprintf(text, sizeof text, "%s %.2f", axis, v);
                where += (where.empty() ? "" : ", ") + std::string(text);
            };
            // The slack keeps rounding from being reported. With the right edge at 8.89, a reach
            // of 8.895 passes, while 8.95 is noted as "x 8.95".
            if (lo.x < facts_.viewMin.x - kSlack) edge("x", lo.x);
            if (hi.x > facts_.viewMax.x + kSlack) edge("x", hi.x);
            if (lo.y < facts_.viewMin.y - kSlack) edge("y", lo.y);
            if (hi.y > facts_.viewMax.y + kSlack) edge("y", hi.y);
            if (!where.empty()) {
                facts_.outOfView.push_back("'" + o.name() + "' reaches " + where);
                reported = true;
            }
        }
        if (reported) return;
        for (eng::Transform* c : o.transform().children()) self(self, c->gameObject());
    };
    for (eng::Transform* c : canvas->transform().children()) visit(visit, c->gameObject());
}

// A pot that is still fading after a hit counts as standing until its object is destroyed, so
// Throw looks at tweens as well.
std::vector<bool> Session::Standing() const {
    std::vector<bool> out;
    for (eng::Id id : potIds_) out.push_back(eng::IsAlive(id));
    return out;
}

// The highlight is recognised by its tween, so the answer holds only while no other pot is
// tweening, as one does when it bursts. Throw therefore asks right after the press. With no tween
// running the result is -1.
int Session::Highlighted() const {
    for (std::size_t i = 0; i < potIds_.size(); ++i) {
        eng::Object* o = world_->Resolve(potIds_[i]);
        if (o && eng::tweens::IsTweening(*o)) return static_cast<int>(i);
    }
    return -1;
}

// On false, pot is left as it was; it may be null when only the yes or no matters.
bool Session::PotAt(eng::Vec2 p, int* pot) const {
    eng::Collider2D* c = eng::Physics2D::OverlapPoint(p);
    if (!c) return false;
    for (std::size_t i = 0; i < potIds_.size(); ++i)
        if (c->gameObject().id() == potIds_[i]) {
            if (pot) *pot = static_cast<int>(i);
            return true;
        }
    return false;
}

// Follows the ball last pressed in Throw. Empty when there is no world or that ball has been
// destroyed.
std::optional<eng::Vec2> Session::BallAt() const {
    eng::Object* b = world_ ? world_->Resolve(ball_) : nullptr;
    if (!b) return std::nullopt;
    return b->transform().position().xy();
}

// Tells whether something other than a ball or the target covers the point. A negative target
// excuses no pot; otherwise it must be a valid pot index, as it is used unchecked.
bool Session::Blocked(eng::Vec2 p, int target) const {
    eng::Collider2D* c = eng::Physics2D::OverlapPoint(p);
    if (!c) return false;
    eng::Id id = c->gameObject().id();
    if (id == ball_) return false;
    if (target >= 0 && id == potIds_[static_cast<std::size_t>(target)]) return false;
    if (c->gameObject().CompareTag("Bird")) return false;
    return true;
}

// Presses the ball, drags it to spec.pull, releases it and watches the flight, then judges the
// throw by comparing hit records and pots before and after. An early return means the throw never
// got going, and leaves kind at its default. With stopAtContact the watch ends at the first hit
// record, not at the end of the flight.
ThrowResult Session::Throw(const ThrowSpec& spec, int target, bool stopAtContact,
                           double limitSeconds) {
    ThrowResult r;
    game::GameManager* gm = Controller();
    game::SlingShot* sling = gm ? gm->slingshot.get() : nullptr;
    if (!sling) return r;
    for (int i = 0; i < spec.wait; ++i) Step();
    r.pressFrame = frames_;
    eng::Object* ball = sling->BirdToThrow.get();
    if (!ball) return r;
    ball_ = ball->id();
    // The pointer is put on the ball before it goes down, so that the frame which sees the press
    // also sees it on the ball.
    eng::Input::SetPointerPosition(ScreenOf(ball->transform().position().xy()));
    eng::Input::SetPointerDown(true);
    Step();
    if (sling->slingshotState != game::SlingshotState::UserPulling) return r;
    // The first press of a level chooses the first target.
    r.highlighted = Highlighted();
    eng::Input::SetPointerPosition(ScreenOf(spec.pull));
    // At least one frame must pass with the pointer at the pull, or the release would come before
    // the game had seen the drag; a hold of 0 therefore acts as 1.
    for (int i = 0; i < std::max(1, spec.hold); ++i) Step();
    if (eng::Object* b = world_->Resolve(ball_)) r.released = b->transform().position().xy();
    eng::Input::SetPointerDown(false);
    // Both snapshots are taken just before the frame that handles the release, so whatever differs
    // later is due to this throw and not to earlier ones.
    std::size_t hitsBefore = sling->CheckingAllCorrect.size();
    std::vector<bool> before = Standing();
    Step();
    if (sling->slingshotState != game::SlingshotState::BirdFlying) return r;

    long long released = frames_;
    // Rounded, not cut off, since dividing by an inexact frame time can land just under a whole
    // number: 299.9999 must give 300 frames.
    long long limit = std::llround(limitSeconds / kFrameTime);
    bool over = false;
    while (frames_ - released < limit) {
        Step();
        // Looked up again after each frame, because the frame may have destroyed either object.
        gm = Controller();
        sling = gm ? gm->slingshot.get() : nullptr;
        if (!gm || !sling) break;
        if (sling->CheckingAllCorrect.size() > hitsBefore && stopAtContact) break;
        // The play controller takes Playing in the frame after it is set; an
        // out-of-field trigger sets it before the frame steps, so the
        // slingshot being switched off tells the same.
        if (gm->CurrentGameState == game::GameState::Playing || !sling->enabled()) {
            over = true;
            break;
        }
    }
    r.flightSeconds = static_cast<double>(frames_ - released) * kFrameTime;
    // The hit record says whether the highlighted pot was the one touched;
    // any other pot touched starts its burst fade (a tween), or is gone.
    std::size_t newHits = sling ? sling->CheckingAllCorrect.size() - hitsBefore : 0;
    bool targetHit = false, wrong = gm && gm->WrongShoot;
    // Only records added by this throw are read. A true one is credited to the highlighted pot,
    // and it counts as the target only if the caller aimed at that same pot.
    for (std::size_t i = hitsBefore; sling && i < sling->CheckingAllCorrect.size(); ++i)
        if (sling->CheckingAllCorrect[i] && r.highlighted >= 0) {
            r.touched.push_back(r.highlighted);
            targetHit |= r.highlighted == target;
        }
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Pots gone before the release are not this throw's doing, and the highlighted one is
        // skipped because its highlight tween would look like a burst.
        if (!before[i] || static_cast<int>(i) == r.highlighted) continue;
        eng::Object* o = world_->Resolve(potIds_[i]);
        if (!o || eng::tweens::IsTweening(*o)) r.touched.push_back(static_cast<int>(i));
    }
    // No contact and no end of flight: the time ran out or the controller vanished. If the ball
    // still exists, its place is recorded as where it came to rest.
    if (newHits == 0 && !over) {
        r.kind = ThrowResult::Kind::Hang;
        if (eng::Object* b = world_->Resolve(ball_)) r.restAt = b->transform().position().xy();
        return r;
    }
    // A hit needs exactly one new record, on the target, with no wrong shot flagged. Two records
    // in one throw make it Wrong even if the first was the target; none at all, with the flight
    // over, is a Miss.
    if (newHits == 1 && targetHit && !wrong)
        r.kind = ThrowResult::Kind::Hit;
    else if (newHits > 0)
        r.kind = ThrowResult::Kind::Wrong;
    else
        r.kind = ThrowResult::Kind::Miss;
    // A caller that stops at contact has not waited for the end, so only a fully watched flight
    // can turn from Hit to Hang.
    if (r.kind == ThrowResult::Kind::Hit && !stopAtContact && !over) {
        r.kind = ThrowResult::Kind::Hang;  // hit, yet the flight never ended
        if (eng::Object* b = world_->Resolve(ball_)) r.restAt = b->transform().position().xy();
    }
    return r;
}

// Steps before it looks, so that the state left by the last throw is not taken for the answer. Won
// and Lost are tested ahead of Ready, and Stuck covers both a missing controller and a limit that
// runs out.
Session::Next Session::AwaitNext(double limitSeconds) {
    long long start = frames_;
    long long limit = std::llround(limitSeconds / kFrameTime);
    while (frames_ - start < limit) {
        Step();
        game::GameManager* gm = Controller();
        if (!gm) return Next::Stuck;
        if (gm->CurrentGameState == game::GameState::Won) return Next::Won;
        if (gm->CurrentGameState == game::GameState::Lost) return Next::Lost;
        if (Ready()) return Next::Ready;
    }
    return Next::Stuck;
}

}  // namespace verifier
