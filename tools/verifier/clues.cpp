/*
 * Finds out by play whether each clue of the score scene can be solved, and how easily.
 * VerifyClues shares the clues among threads; for each one VerifyOne searches for a throw that
 * bursts the target first, varies that throw to measure forgiveness, and plays a coarse grid to
 * find balls that never finish. Each trial runs in its own ClueSession with a fresh context and
 * world, so no throw affects the next. The resulting reports feed CheckClue's finer grid, the
 * printed table and the replay scripts, which repeat the winning throw frame by frame. The asset
 * root belongs to the thread, so workers set it up before they build a world.
 */
#include "tools/verifier/clues.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/runtime.h"
#include "engine/assets/scenes.h"
#include "engine/audio/audio_system.h"
#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/render/renderer.h"
#include "engine/runtime/context.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/prefs.h"
#include "engine/ui/ui_system.h"
#include "game/common/bird.h"
#include "game/score/coconut.h"
#include "game/score/result_screen.h"
#include "game/score/scoring_game.h"
#include "game/score/slingshot_score.h"
#include "tools/verifier/grid.h"
#include "tools/verifier/model.h"
#include "tools/verifier/report.h"

namespace verifier {
namespace {

namespace fs = std::filesystem;

constexpr int kScoreScene = 2;
// The first screen, where every clue must lie (world units).
constexpr float kMinX = -2.5f, kMaxX = 8.6f, kMinY = -4.0f, kMaxY = 4.2f;
// Frames added to the solution's hold. The search always holds for 4, so these give holds of 1, 3,
// 5 and 7.
constexpr int kHoldOffsets[] = {-3, -1, 1, 3};
// World units added to the pull point, once along x and once along y, which makes eight
// neighbours; the four holds bring them to twelve.
constexpr float kPullOffsets[] = {-0.06f, -0.03f, 0.03f, 0.06f};
// Waits before the press: blinking coconuts have a 5 s cycle, rings turn.
constexpr int kWaits[] = {30, 60, 90, 120, 150, 180, 240};
// The hang check plays every mix of these: 9 angles, 3 pulls and 2 waits make 54 full flights for
// each clue.
constexpr float kGridAngles[] = {10, 30, 50, 70, 90, 110, 130, 150, 170};
constexpr float kGridPulls[] = {1.02f, 1.1f, 1.19f};
constexpr int kGridWaits[] = {0, 41};

std::string Name(const ClueSource& c) {
    return "clue " + std::to_string(c.index) + " (" + c.templatePath + ")";
}

// The calling thread's asset root for the lifetime of the object.
class RootScope {
  public:
    // An empty root changes nothing now, but the destructor still puts the old root back.
    // RunClueReplay relies on that to undo a change made by the code it calls.
    explicit RootScope(const fs::path& root) : saved_(eng::AssetRoot()) {
        if (!root.empty()) Use(root);
    }
    ~RootScope() { Use(saved_); }
    // A copy would restore the saved root a second time, perhaps after a later scope had set its
    // own.
    RootScope(const RootScope&) = delete;
    RootScope& operator=(const RootScope&) = delete;

  private:
    static void Use(const fs::path& root) { eng::SetAssetRoot(root); }
    fs::path saved_;
};

// The pointer works in screen coordinates while throws are given in world units. Without a main
// camera the result is a default Vec2.
eng::Vec2 ScreenOf(eng::Vec2 world) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return {};
    return cam->WorldToScreenPoint({world.x, world.y, 0}).xy();
}

// Hit means the target alone was touched first; Wrong, that another coconut came first or in the
// same step; Miss, that the turn ended with nothing touched; Hang, that time ran out. NoThrow is
// the starting value, so every early return reports a throw that never got going. Both frame
// numbers count from the session's first frame.
struct Outcome {
    enum class Kind { Hit, Wrong, Miss, Hang, NoThrow };
    Kind kind = Kind::NoThrow;
    double flightSeconds = 0;
    eng::Vec2 restAt{};
    long long pressFrame = 0, contactFrame = 0;
};

// One trial: the score scene dealing only this clue.
class ClueSession {
  public:
    explicit ClueSession(const ClueSource& clue) : clue_(clue) {}
    // The world must go while its context still exists, so the order of these two resets matters.
    ~ClueSession() {
        world_.reset();
        context_.reset();
    }

    // Leaves the session with the first ball ready to be pulled, or returns false with the reason
    // in why when why is given. It must succeed before Throw or the accessors are of use. Flaws in
    // the clue's build do not make it fail; they collect in contentFaults.
    bool Begin(std::string* why, bool draw = false, int w = kScreenWidth, int h = kScreenHeight) {
        auto fail = [&](const std::string& text) {
            if (why) *why = text;
            return false;
        };
        world_.reset();
        context_.reset();
        context_.emplace(TrialContext());
        eng::WorldSpec spec;
        spec.target = draw ? eng::WorldSpec::Target::OffScreen : eng::WorldSpec::Target::None;
        spec.width = w;
        spec.height = h;
        world_ = eng::MakeWorld(spec);
        if (!world_) return fail("cannot make a draw target");
        draw_ = eng::DrawSystem::Of(*world_);
        if (!eng::InstallScenes(*world_)) return fail("the scene list cannot be read");
        if (!world_->LoadSceneNow(kScoreScene)) return fail("the score scene cannot be loaded");
        game_ = world_->FindObjectOfType<game::ScoringGame>();
        if (!game_) return fail("the score scene has no ScoringGame");
        // Dealt before the controller's first frame.
        *game_->DifferentClue = {eng::TemplateRef{clue_.templatePath}};
        // The controller places the clue during the first step, so Gather can read it only after
        // that. The remaining steps let the ball get to the slingshot, with 600 frames as the
        // limit.
        for (int i = 0; i < 60 * 10; ++i) {
            Step();
            if (i == 0) {
                if (auto* r = world_->FindObjectOfType<game::ResultScreen>()) r->StopTimer();
                if (!Gather(why)) return false;
            }
            if (Ready()) return true;
        }
        return fail("the first ball never reaches the slingshot");
    }

    // Each link may be missing while the scene starts up, and a missing one just means not yet.
    // The slingshot's own state is not enough: the ball must also be a Bird that still waits for
    // its throw.
    bool Ready() const {
        game::ScoringGame* g = game_.get();
        game::SlingShotScore* s = g ? g->slingshot.get() : nullptr;
        if (!s || !s->enabled() || s->slingshotState != game::SlingshotState::Idle) return false;
        eng::Object* ball = s->BirdToThrow.get();
        auto* bird = ball ? ball->GetComponent<game::Bird>() : nullptr;
        return bird && bird->State() == game::BirdState::BeforeThrown;
    }

    // Plays wait, press, pull, hold and release through the pointer, as a player would, then
    // watches the flight. With stopAtContact it ends at the first touch, which is enough to tell
    // Hit from Wrong; without it, the turn has to end by itself, which also shows balls that come
    // to rest after a touch.
    Outcome Throw(const ThrowSpec& spec, bool stopAtContact, double limitSeconds) {
        Outcome r;
        game::ScoringGame* g = game_.get();
        game::SlingShotScore* sling = g ? g->slingshot.get() : nullptr;
        if (!sling) return r;
        for (int i = 0; i < spec.wait; ++i) Step();
        r.pressFrame = frames_;
        // Read after the waiting frames, so the press lands where the ball is now.
        eng::Object* ball = sling->BirdToThrow.get();
        if (!ball) return r;
        eng::Input::SetPointerPosition(ScreenOf(ball->transform().position().xy()));
        eng::Input::SetPointerDown(true);
        Step();
        // The slingshot gets one frame to notice the press. If it did not start pulling, moving
        // the pointer would do nothing, so the trial ends as NoThrow.
        if (sling->slingshotState != game::SlingshotState::UserPulling) return r;
        eng::Input::SetPointerPosition(ScreenOf(spec.pull));
        // At least one frame must pass with the pointer at the pull point, or the release would
        // come before the slingshot had seen the pull.
        for (int i = 0; i < std::max(1, spec.hold); ++i) Step();
        eng::Input::SetPointerDown(false);
        // The ball can be destroyed in flight, so it is kept as a handle, which gives null
        // afterwards, and not as the raw pointer.
        eng::Handle<eng::Object> thrown(ball);
        Step();
        if (sling->slingshotState != game::SlingshotState::BirdFlying) return r;
        long long released = frames_;
        // Time is counted in whole frames: at 60 frames a second, 20 s gives 1200.
        long long limit = std::llround(limitSeconds / kFrameTime);
        int first = -1;
        bool wrong = false, over = false;
        while (frames_ - released < limit) {
            Step();
            if (first < 0) {
                for (std::size_t i = 0; i < nutIds_.size(); ++i) {
                    eng::Object* o = world_->Resolve(nutIds_[i]);
                    auto* nut = o ? o->GetComponent<game::Coconut>() : nullptr;
                    // A coconut counts as touched when it is bursting or its object is gone. One
                    // that is still there and not bursting is skipped.
                    if (o && !(nut && nut->Bursting())) continue;
                    if (first < 0) {
                        first = static_cast<int>(i);
                        r.contactFrame = frames_;
                    } else {
                        // The order within a step cannot be told, so two at once is never a Hit,
                        // even if one of them is the target.
                        wrong = true;  // two in one step
                    }
                }
                // Only the first touch decides. Once first is set, the scan is not run again, and
                // coconuts that burst later do not change the result.
                if (first >= 0 && first != target_) wrong = true;
                if (first >= 0 && stopAtContact) break;
            }
            // Either sign means the turn is finished: the game is back in Playing, or the
            // slingshot has been switched off.
            if (g->CurrentGameState == game::GameState::Playing || !sling->enabled()) {
                over = true;
                break;
            }
        }
        r.flightSeconds = static_cast<double>(frames_ - released) * kFrameTime;
        // Here the loop ran out of time with nothing touched. A stop at contact also leaves over
        // false, which is why first is tested too.
        if (first < 0 && !over) {
            r.kind = Outcome::Kind::Hang;
            if (eng::Object* b = thrown.get()) r.restAt = b->transform().position().xy();
            return r;
        }
        r.kind = first < 0 ? Outcome::Kind::Miss
                 : wrong   ? Outcome::Kind::Wrong
                           : Outcome::Kind::Hit;
        if (!stopAtContact && !over) {
            r.kind = Outcome::Kind::Hang;  // touched, yet the turn never ended
            if (eng::Object* b = thrown.get()) r.restAt = b->transform().position().xy();
        }
        return r;
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }
    eng::DrawSystem* draw() const { return draw_; }
    long long frames() const { return frames_; }
    const std::vector<NutInfo>& nuts() const { return nuts_; }
    const std::vector<std::string>& contentFaults() const { return contentFaults_; }
    int target() const { return target_; }
    eng::Vec2 bandCentre() const { return bandCentre_; }
    eng::Vec2 waitPoint() const { return waitPoint_; }

  private:
    // All frames go through here, so frames_ is the exact distance from the scene's start. The
    // replay scripts depend on that count.
    void Step() {
        world_->Frame(kFrameTime);
        ++frames_;
    }

    // The clue as placed: its coconuts and whether it is built as the game
    // expects.
    bool Gather(std::string* why) {
        // Returns false only if the clue cannot be played at all. A clue that is there but built
        // wrongly is noted in contentFaults_, and the check goes on, so one run can name several
        // faults.
        game::ScoringGame* g = game_.get();
        game::SlingShotScore* s = g->slingshot.get();
        if (!s) {
            if (why) *why = "the score scene has no slingshot";
            return false;
        }
        auto at = [](const eng::Handle<eng::Object>& h) {
            return h ? h->transform().position().xy() : eng::Vec2{};
        };
        bandCentre_ = (at(s->LeftSlingshotOrigin) + at(s->RightSlingshotOrigin)) * 0.5f;
        waitPoint_ = at(s->BirdWaitPosition);
        eng::Object* holder = g->Parent.get();
        // The deck holds one clue, so exactly one child is expected under the holder.
        if (!holder || holder->transform().childCount() != 1) {
            if (why) *why = "the clue was not placed (see the template's messages)";
            for (const auto& line : eng::Log::Lines())
                if (why && line.find("ASSETS") != std::string::npos) *why += "; " + line;
            return false;
        }
        eng::Object& root = holder->transform().GetChild(0)->gameObject();
        auto fault = [&](const std::string& f) { contentFaults_.push_back(f); };
        // Walks the whole tree with a stack of its own. Children are pushed before the coconut
        // test, so coconuts below plain objects are found as well.
        std::vector<eng::Object*> stack{&root};
        while (!stack.empty()) {
            eng::Object* o = stack.back();
            stack.pop_back();
            for (int i = 0; i < o->transform().childCount(); ++i)
                stack.push_back(&o->transform().GetChild(i)->gameObject());
            auto* nut = o->GetComponent<game::Coconut>();
            if (!nut) continue;
            NutInfo n;
            n.name = o->name();
            n.position = o->transform().position().xy();
            n.target = nut->IsLoadClue;
            n.ring = nut->IsCreateRing;
            n.blink = nut->IsToDoOnOff;
            if (auto* c = o->GetComponent<eng::CircleCollider2D>()) {
                // Takes the larger axis, without its sign so that mirrored objects work: a radius
                // of 0.5 at scale (-2, 1) becomes 1.
                eng::Vec3 sc = o->transform().lossyScale();
                n.radius = c->radius * std::max(std::fabs(sc.x), std::fabs(sc.y));
            } else {
                fault("coconut '" + n.name + "' has no circle collider");
            }
            if (n.target) {
                // With several targets the last one found is kept, and the fault records that
                // there were more.
                if (target_ >= 0) fault("more than one target (IsLoadClue)");
                target_ = static_cast<int>(nuts_.size());
                if (nut->Clue.get() != &root)
                    fault(
                        "the target's Clue link is not the clue's root, so a hit would "
                        "leave the clue standing");
            }
            // The whole circle must fit, not just its centre: at x = 8.3 a radius of 0.4 reaches
            // 8.7, past the edge at 8.6. Touching the edge exactly is allowed.
            if (n.position.x - n.radius < kMinX || n.position.x + n.radius > kMaxX ||
                n.position.y - n.radius < kMinY || n.position.y + n.radius > kMaxY)
                fault("coconut '" + n.name + "' at " + Point(n.position) +
                      " lies outside the first screen");
            // nuts_ and nutIds_ grow together, so one index, target_ included, fits both.
            nuts_.push_back(n);
            nutIds_.push_back(o->id());
        }
        if (target_ < 0) fault("no target (no coconut with IsLoadClue)");
        auto* marker = root.GetComponent<game::ClueDetector>();
        if (!marker)
            fault("no ClueDetector on the clue's root: the target is never highlighted");
        else if (target_ >= 0 && marker->Target.get() != world_->Resolve(nutIds_[target_]))
            fault("the ClueDetector's Target is not the target coconut");
        return true;
    }

    ClueSource clue_;
    std::optional<eng::Context> context_;  // made by Begin, outlives world_
    std::unique_ptr<eng::World> world_;
    eng::DrawSystem* draw_ = nullptr;  // owned by world_
    eng::Handle<game::ScoringGame> game_;
    std::vector<NutInfo> nuts_;
    // Ids and not pointers, because a burst coconut may be destroyed during the flight; Resolve
    // then gives null, which Throw reads as a touch.
    std::vector<eng::Id> nutIds_;
    std::vector<std::string> contentFaults_;
    int target_ = -1;
    eng::Vec2 bandCentre_{}, waitPoint_{};
    long long frames_ = 0;
};

// Plays one throw in a fresh session.
Outcome Try(const ClueSource& clue, const ThrowSpec& spec, bool stopAtContact, double limit,
            long long& trials) {
    // Counted even if the session cannot start; that case comes back as NoThrow, which is neither
    // a hit nor a rest.
    ++trials;
    ClueSession s(clue);
    if (!s.Begin(nullptr)) return {};
    return s.Throw(spec, stopAtContact, limit);
}

// Runs the stages in order, since each builds on the last: the first session supplies the
// geometry, the search needs a target, and forgiveness needs a solution. The hang check needs only
// the geometry, so it also runs for a clue that was not solved.
void VerifyOne(ClueReport& r, const ClueOptions& o) {
    std::string why;
    ClueSession first(r.source);
    if (!first.Begin(&why)) {
        r.faults.push_back(Name(r.source) + ": " + why);
        return;
    }
    r.started = true;
    r.nuts = first.nuts();
    r.target = first.target();
    r.bandCentre = first.bandCentre();
    r.waitPoint = first.waitPoint();
    for (const auto& f : first.contentFaults()) r.faults.push_back(Name(r.source) + ": " + f);
    if (r.target < 0) return;

    // The search: the model's proposals, then with waits, then a grid.
    std::vector<ModelPot> pots;
    for (const auto& n : r.nuts) pots.push_back({n.position, n.radius});
    std::vector<RankedAim> ranked = RankAims(r.bandCentre, pots, r.target);
    std::vector<ThrowSpec> candidates;
    // Cheapest guesses first: up to 12 model aims without a wait, then the best 3 at each of 7
    // waits (21), then a blind grid of 3 waits, 18 angles and 3 pulls (162). That is 195 trials at
    // most, and the first Hit ends the search.
    for (std::size_t i = 0; i < ranked.size() && i < 12; ++i)
        candidates.push_back({0, PullPoint(r.bandCentre, ranked[i].aim), 4});
    for (int wait : kWaits)
        for (std::size_t i = 0; i < ranked.size() && i < 3; ++i)
            candidates.push_back({wait, PullPoint(r.bandCentre, ranked[i].aim), 4});
    for (int wait : {0, 90, 180})
        for (float angle = 5; angle < 180; angle += 10)
            for (float d : {1.05f, 1.12f, 1.19f})
                candidates.push_back({wait, PullPoint(r.bandCentre, {angle, d}), 4});
    // Any trial whose ball comes to rest is a fault, once per resting place.
    std::vector<eng::Vec2> rests;
    // Shared by all three stages. Resting places closer than 0.3 units count as one, so balls left
    // at (2.0, 1.0) and (2.2, 1.0) give a single fault.
    auto rest = [&](const ThrowSpec& spec, const Outcome& out) {
        if (out.kind != Outcome::Kind::Hang) return;
        bool known = std::any_of(rests.begin(), rests.end(),
                                 [&](eng::Vec2 p) { return eng::Distance(p, out.restAt) < 0.3f; });
        if (known) return;
        rests.push_back(out.restAt);
        r.faults.push_back(Name(r.source) + ": a throw from " + Point(spec.pull) + " (" +
                           PullWords(r.bandCentre, spec.pull) + ") rests at " + Point(out.restAt) +
                           " after " + Fixed(static_cast<float>(o.hangSeconds), 0) + " s");
    };
    for (const ThrowSpec& spec : candidates) {
        // Stops at contact to keep the search short. A ball that touches something and then never
        // finishes is left for the hang check to find.
        Outcome out = Try(r.source, spec, true, o.hangSeconds, r.trials);
        rest(spec, out);
        if (out.kind != Outcome::Kind::Hit) continue;
        r.solved = true;
        r.solution = spec;
        r.pressFrame = out.pressFrame;
        r.contactFrame = out.contactFrame;
        break;
    }
    if (!r.solved)
        r.faults.push_back(Name(r.source) +
                           ": no throw bursts the target without touching another coconut first");

    if (r.solved && o.forgiveness) {
        std::vector<ThrowSpec> near;
        for (float d : kPullOffsets) {
            ThrowSpec a = r.solution, b = r.solution;
            a.pull.x += d;
            b.pull.y += d;
            near.push_back(a);
            near.push_back(b);
        }
        for (int d : kHoldOffsets) {
            ThrowSpec a = r.solution;
            // A hold of 4 with offset -3 gives 1, the shortest that Throw plays; the max keeps it
            // there if the search's hold is ever made shorter.
            a.hold = std::max(1, a.hold + d);
            near.push_back(a);
        }
        int ok = 0;
        for (const ThrowSpec& spec : near) {
            Outcome out = Try(r.source, spec, true, o.hangSeconds, r.trials);
            rest(spec, out);
            ok += out.kind == Outcome::Kind::Hit;
        }
        // The share of the twelve neighbours that still hit. Nine hits give a forgiveness of 0.75
        // and a difficulty of 2.5; twelve give 0, none gives 10.
        r.forgiveness = static_cast<double>(ok) / static_cast<double>(near.size());
        r.difficulty = 10 * (1 - r.forgiveness);
    }

    if (o.hangCheck) {
        for (int wait : kGridWaits)
            for (float angle : kGridAngles)
                for (float d : kGridPulls) {
                    ThrowSpec spec{wait, PullPoint(r.bandCentre, {angle, d}), 4};
                    // Played to the end of the turn, unlike the trials above, so slowestFlight is
                    // taken here, where flight times are complete.
                    Outcome out = Try(r.source, spec, false, o.hangSeconds, r.trials);
                    r.slowestFlight = std::max(r.slowestFlight, out.flightSeconds);
                    rest(spec, out);
                }
    }
}

}  // namespace

// Takes a report that already holds the band's centre and plays the whole grid from it, to find
// resting balls that the coarser check did not meet. Whether a throw hits makes no difference
// here.
ProofCheck CheckClue(const ClueReport& r, const GridSpec& g) {
    ProofCheck out;
    std::vector<ThrowSpec> grid = GridThrows(r.bandCentre, g);
    // Sized before the threads start. Each worker writes only the slots it has claimed, so the
    // results need no lock.
    std::vector<Outcome> outcomes(grid.size());
    std::atomic<std::size_t> next{0};
    std::atomic<long long> trials{0};
    auto work = [&] {
        ThreadSetup setup({});
        long long mine = 0;
        // The atomic increment hands each index to one worker, and a worker leaves once the index
        // is past the end.
        for (std::size_t i; (i = next++) < grid.size();)
            outcomes[i] = Try(r.source, grid[i], false, g.flightSeconds, mine);
        trials += mine;
    };
    if (g.threads <= 0) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (int i = 0; i < g.threads; ++i) pool.emplace_back(work);
        for (auto& t : pool) t.join();
    }
    out.throws = trials;
    // Read after all workers have joined and in grid order, so the faults come out in the same
    // order however the threads were scheduled.
    std::vector<eng::Vec2> rests;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (outcomes[i].kind != Outcome::Kind::Hang) continue;
        // Counts every throw that rests, while the faults below name each resting place once.
        ++out.rests;
        eng::Vec2 at = outcomes[i].restAt;
        if (std::any_of(rests.begin(), rests.end(),
                        [&](eng::Vec2 p) { return eng::Distance(p, at) < 0.3f; }))
            continue;
        rests.push_back(at);
        out.faults.push_back(Name(r.source) + ": the check missed a resting ball: a throw from " +
                             Point(grid[i].pull) + " (" + PullWords(r.bandCentre, grid[i].pull) +
                             ") rests at " + Point(at) + " after " +
                             Fixed(static_cast<float>(g.flightSeconds), 0) + " s");
    }
    return out;
}

// Reads the deck from the scene itself and numbers it from 1, the numbers --clues uses. If the
// scene cannot be loaded or has no deck, the list is empty.
std::vector<ClueSource> SceneClues(const fs::path& assetRoot) {
    ThreadSetup setup({});  // first: it notes the shipped assets' folder
    RootScope root(assetRoot);
    std::vector<ClueSource> out;
    eng::World world;
    if (!eng::InstallScenes(world) || !world.LoadSceneNow(kScoreScene)) return out;
    auto* g = world.FindObjectOfType<game::ScoringGame>();
    if (!g || !g->DifferentClue) return out;
    int i = 0;
    for (const auto& ref : *g->DifferentClue) out.push_back({++i, ref.path});
    return out;
}

std::vector<ClueReport> VerifyClues(const std::vector<ClueSource>& clues, const ClueOptions& o) {
    // Reports have their final size before any worker holds a reference to one, and they keep the
    // order of clues.
    std::vector<ClueReport> reports(clues.size());
    for (std::size_t i = 0; i < clues.size(); ++i) reports[i].source = clues[i];
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        ThreadSetup setup({});
        RootScope root(o.assetRoot);
        for (std::size_t i; (i = next++) < reports.size();) VerifyOne(reports[i], o);
    };
    // No more threads than clues. With no clues this is 0, and work() then runs on the calling
    // thread and finds nothing to do.
    int threads = std::min<int>(o.threads, static_cast<int>(clues.size()));
    if (threads <= 0) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(work);
        for (auto& t : pool) t.join();
    }
    return reports;
}

void PrintClueTable(const std::vector<ClueReport>& reports, std::ostream& out) {
    out << std::left << std::setw(6) << "clue" << std::setw(16) << "template" << std::setw(9)
        << "coconuts" << std::setw(12) << "features" << std::setw(13) << "forgiveness"
        << std::setw(11) << "difficulty" << std::setw(9) << "slowest"
        << "result\n";
    for (const auto& r : reports) {
        std::string features;
        bool ring = false, blink = false;
        for (const auto& n : r.nuts) {
            ring |= n.ring;
            blink |= n.blink;
        }
        if (ring) features += "ring";
        if (blink) features += std::string(features.empty() ? "" : ",") + "blink";
        std::ostringstream nuts, forgive, diff, slow;
        // Shown as target plus decoys: "1+3" is a target with three others, "0+3" a clue without a
        // target.
        nuts << (r.target >= 0 ? 1 : 0) << "+" << r.decoys();
        forgive << std::fixed << std::setprecision(2) << r.forgiveness;
        diff << std::fixed << std::setprecision(1) << r.difficulty;
        slow << std::fixed << std::setprecision(1) << r.slowestFlight << "s";
        out << std::left << std::setw(6) << r.source.index << std::setw(16) << r.source.templatePath
            << std::setw(9) << (r.started ? nuts.str() : "-") << std::setw(12)
            << (features.empty() ? "-" : features) << std::setw(13) << forgive.str()
            << std::setw(11) << diff.str() << std::setw(9) << slow.str()
            << (r.passed() ? "ok" : "FAIL") << "\n";
    }
}

// ---------------------------------------------------------------- replays

unsigned long long SeedDealingFirst(int index, int count, unsigned long long maxSeed) {
    // Seeds start at 1 because 0 is the answer when none is found. The search leaves this thread's
    // view of eng::Random seeded with the last seed tried.
    for (unsigned long long s = 1; s <= maxSeed; ++s) {
        // The game's own shuffle (ScoringGame::SuffleList) of positions.
        eng::Random::Seed(s);
        std::vector<int> deck(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) deck[static_cast<std::size_t>(i)] = i + 1;
        for (int i = 0; i < count; ++i) {
            // Later rounds swap only places from i onwards, so the first draw alone settles
            // deck[0]: with 14 clues, clue 5 comes first when Range(0, 14) gives 4. The draws must
            // follow the game's order and range, or the seed would deal another clue.
            int j = eng::Random::Range(i, count);
            std::swap(deck[static_cast<std::size_t>(i)], deck[static_cast<std::size_t>(j)]);
        }
        if (!deck.empty() && deck[0] == index) return s;
    }
    return 0;
}

// Needs a solved report, since it reads the target and the solution without checking them. The
// script repeats Throw's steps with the same frame counts, because a moving coconut must be met at
// the same moment.
std::string ClueReplayText(const ClueReport& r, unsigned long long seed) {
    std::ostringstream s;
    const NutInfo& t = r.nuts[static_cast<std::size_t>(r.target)];
    s << "# Clue " << r.source.index << " (" << r.source.templatePath << "), dealt first with seed "
      << seed << ": one throw bursts its target '" << t.name << "' at " << Point(t.position)
      << ".\n";
    s << "# plonkaroo --headless --scene Score --seed " << seed
      << " --script <this file>. Written by plonk_verify.\n";
    s << "frames " << r.pressFrame << "\n";
    s << "wpress " << Num(r.waitPoint.x) << " " << Num(r.waitPoint.y) << "\n";
    s << "frames 1\n";
    s << "wmove " << Num(r.solution.pull.x) << " " << Num(r.solution.pull.y) << "\n";
    s << "frames " << r.solution.hold << "\n";
    s << "release\n";
    // The burst ends 0.8 s after the touch and places the next clue.
    long long after = r.contactFrame - (r.pressFrame + 1 + r.solution.hold) + 48 + 2;
    // The script has already run to the release, so that part is taken off: a press at 100, a hold
    // of 4 and a contact at 160 give 160 - 105 + 50 = 105 frames.
    s << "frames " << std::max(1LL, after) << "\n";
    s << "expect text Canvas/HUD/Score/Text == \"1\"\n";
    s << "expect ScoringGame.SmashCoconut == 2\n";
    return s.str();
}

// deckSize must be the full size of the scene's deck, because the seed depends on it. Clues
// without a solution, or without a seed that deals them first, are left out of the list.
std::vector<ClueReplay> WriteClueReplays(const std::vector<ClueReport>& reports, int deckSize,
                                         const fs::path& dir) {
    std::vector<ClueReplay> out;
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& r : reports) {
        if (!r.solved) continue;
        unsigned long long seed = SeedDealingFirst(r.source.index, deckSize);
        if (!seed) continue;
        ClueReplay replay{r.source.index, seed,
                          dir / ("clue" + std::to_string(r.source.index) + ".txt")};
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before anything runs it.
        std::ofstream(replay.file) << ClueReplayText(r, seed);
        out.push_back(replay);
    }
    return out;
}

bool RunClueReplay(const ClueReplay& replay, const fs::path& dataDir, const fs::path& assetRoot,
                   std::string* why) {
    // Fixed before the run: an empty assetRoot stands for the root this thread has now.
    fs::path assets = assetRoot.empty() ? eng::AssetRoot() : assetRoot;
    RootScope keep({});  // the run points this thread at its assets; put it back after
    return RunSceneScript("Score", replay.seed, replay.file, dataDir, assets, why);
}

// Returns null if the clue cannot be set up. The session is begun with the picture's size, so both
// ways out set the screen back to the usual one for whatever this thread does next.
eng::SurfacePtr DrawClue(const ClueSource& clue, int w, int h) {
    ClueSession s(clue);
    if (!s.Begin(nullptr, true, w, h)) {
        eng::Screen::SetSize(kScreenWidth, kScreenHeight);
        return nullptr;
    }
    // Brings the session to at least frame 30: if the ball was ready at frame 22, eight more are
    // run, and if it took longer, none.
    s.Run(std::max<long long>(0, 30 - s.frames()));
    // Captured while the session is alive, because its world owns the draw system.
    eng::SurfacePtr shot = s.draw()->LatestFrame().Capture();
    eng::Screen::SetSize(kScreenWidth, kScreenHeight);
    return shot;
}

}  // namespace verifier
