// One trial of the level verifier: a fresh headless world running the real
// level scene, driven by pointer input the way a player drives it.
//
// The world cannot be copied, so a state deep in a level is reached by
// replaying the throws that lead there from the scene start; a run is
// deterministic frame for frame, so the same throws reach the same state.
//
//   verifier::ThreadSetup setup(source);            // once per thread
//   verifier::Session s(source, {1, 0});            // pot choices, in order
//   if (!s.Begin()) ...;                            // first ball in the slingshot
//   auto r = s.Throw({.wait = 0, .pull = {-7, -2.4}});
//   if (r.kind == ThrowResult::Kind::Hit) s.AwaitNext();
//
// Engine and game state is per thread: a Session uses the calling thread's
// log, preference store, input, random chooser and asset cache, and must be
// made, used and destroyed on one thread. Only one Session per thread at a
// time.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/screen.h"
#include "engine/runtime/context.h"

namespace eng {
class World;
}
namespace game {
class GameManager;
}

namespace verifier {

class TrialFolder;

inline constexpr double kFrameTime = 1.0 / 60.0;
inline constexpr int kScreenWidth = eng::Screen::kReferenceWidth,
                     kScreenHeight = eng::Screen::kReferenceHeight;

// Which layout is played as which level.
struct LevelSource {
    LevelSource() = default;
    LevelSource(int n, std::filesystem::path file = {}) : level(n), layoutFile(std::move(file)) {}
    int level = 1;
    // Empty: the shipped layout of `level`. Otherwise this layout file is
    // played in its place (the level builder's list entry is swapped).
    std::filesystem::path layoutFile;
    // Set: this level template tree is played, handed to the level scene
    // in memory the way the workshop's Try plays a layout (no file at all).
    std::shared_ptr<const nlohmann::json> tree;
};

// The template path that plays `source`: "Levels/LevelN", in the swapped
// asset root when a layout file is swapped in.
std::string LayoutTemplatePath(const LevelSource& source);

// An asset root (in the process's TrialFolder, which the caller holds) that
// holds every shipped asset, with the layout files of `sources` in place of
// the shipped layouts of their levels. The game run on it plays the swapped
// layouts. Throws std::runtime_error when it cannot be made.
std::filesystem::path SwapAssetRoot(const std::vector<LevelSource>& sources);

// Notes where the shipped assets are, before any thread changes its asset
// root (ThreadSetup does it too).
void NoteShippedAssets();

// Prepares the calling thread for its trials: a quiet log, a private data
// folder in the process's TrialFolder (the game writes its progress file on
// a win; throws std::runtime_error when no folder can be made) and, for a swapped-in
// layout, an asset root that holds it beside the shipped assets. Each trial
// (a Session, a contact-sheet tile) makes its own engine context from these
// (TrialContext): 1280x720 screen, an in-memory preference store, seed 1.
class ThreadSetup {
  public:
    explicit ThreadSetup(const std::vector<LevelSource>& sources);
    ~ThreadSetup();
    ThreadSetup(const ThreadSetup&) = delete;
    ThreadSetup& operator=(const ThreadSetup&) = delete;

  private:
    std::shared_ptr<TrialFolder> folder_;
    std::filesystem::path dataDir_;
    std::filesystem::path outerRoot_;  // the thread's asset root before the overlay
    bool rootSwapped_ = false;
    eng::ContextOptions options_;
    const eng::ContextOptions* outer_ = nullptr;
};

// The engine context options of one trial on the calling thread: its
// ThreadSetup's folders (the defaults without one) and seed 1.
eng::ContextOptions TrialContext();

// A pull: the pointer goes down on the waiting ball `wait` frames after the
// ball is ready, moves to `pull` (world units) in the next frame, stays
// there for `hold` frames and goes up. The slingshot clamps the pull to its
// reach.
struct ThrowSpec {
    int wait = 0;
    eng::Vec2 pull{};
    int hold = 4;
};

struct ThrowResult {
    enum class Kind {
        Hit,      // the target burst, nothing else
        Wrong,    // another pot was touched (possibly the target too)
        Miss,     // the flight ended in an out-of-field trigger, no pot burst
        Hang,     // the flight did not end within the limit
        NoThrow,  // the slingshot did not take the pull (a bug of the tool or scene)
    };
    Kind kind = Kind::NoThrow;
    std::vector<int> touched;  // pots touched by the ball, in order
    double flightSeconds = 0;  // release to the end of the flight
    eng::Vec2 restAt{};        // where the ball was when the limit ran out
    eng::Vec2 released{};      // the ball's position at release
    long long pressFrame = 0;  // frames run before the press frame
    int highlighted = -1;      // the pot highlighted when the pull began
};

struct PotInfo {
    std::string name;
    eng::Vec2 position;  // world units, centre
    float radius = 0.4f;
    bool onOff = false, ring = false;
};

struct SceneFacts {
    eng::Vec2 bandCentre{}, waitPoint{};
    int balls = 0;
    std::vector<PotInfo> pots;  // the level's targets, in builder order
    int rings = 0, onOff = 0, bricks = 0, walls = 0, spinners = 0;
    // What the camera shows before the first throw on a 16:9 screen, and the
    // targets and obstacles (pictures and solid colliders under the level
    // canvas) that reach outside it: "'FarPlatform' reaches x 9.50".
    eng::Vec2 viewMin{}, viewMax{};
    std::vector<std::string> outOfView;
};

class Session {
  public:
    // `choices`: the answers given to the game's random target choice, in
    // order (an index into the pots still standing). Further choices get 0.
    Session(const LevelSource& source, std::vector<int> choices);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Loads the scene and runs until the first ball waits in the slingshot.
    // False (with `why`) when play never starts.
    bool Begin(std::string* why = nullptr);

    // Plays one throw at the pot `target` (an index into facts().pots; -1:
    // none). With stopAtContact the trial ends at the first pot contact
    // (its outcome is known then); otherwise it runs until the flight is
    // over or `limitSeconds` of game time have passed since the release.
    ThrowResult Throw(const ThrowSpec& spec, int target, bool stopAtContact,
                      double limitSeconds = 20);

    enum class Next { Ready, Won, Lost, Stuck };
    // After a flight: runs until the next ball waits in the slingshot or the
    // level ends.
    Next AwaitNext(double limitSeconds = 30);

    const SceneFacts& facts() const { return facts_; }
    // Which pots still stand / which one is highlighted now (-1: none).
    std::vector<bool> Standing() const;
    int Highlighted() const;
    // A non-trigger collider other than the ball, the target and any
    // standing pot at the world point (the model's view of obstacles).
    bool Blocked(eng::Vec2 p, int target) const;
    bool PotAt(eng::Vec2 p, int* pot) const;
    // Where the ball of the last throw is, while it exists.
    std::optional<eng::Vec2> BallAt() const;
    long long frames() const { return frames_; }
    double simSeconds() const { return frames_ * kFrameTime; }

  private:
    void Step();
    bool Ready() const;
    void Gather();
    void GatherView();
    game::GameManager* Controller() const;

    LevelSource source_;
    std::vector<int> choices_;
    std::shared_ptr<std::size_t> used_;
    std::optional<eng::Context> context_;  // made by Begin, outlives world_
    std::unique_ptr<eng::World> world_;
    SceneFacts facts_;
    std::vector<eng::Id> potIds_;
    eng::Id ball_;  // the ball of the throw in progress
    mutable eng::Handle<game::GameManager> controller_;
    long long frames_ = 0;
    // The thread's played layout before Begin handed it this source's tree.
    bool playedSaved_ = false;
    std::optional<nlohmann::json> playedTree_;
    std::string playedHome_;
};

// Frames simulated by every Session of this process, for the speed figure.
unsigned long long TotalFramesSimulated();

}  // namespace verifier
