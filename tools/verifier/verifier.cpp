#include "tools/verifier/verifier.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/core/random.h"
#include "tools/verifier/model.h"
#include "tools/verifier/trial_folder.h"

namespace verifier {
namespace {

// Release-frame offsets and pull offsets that count as "nearby" when
// measuring how forgiving a throw is.
constexpr int kHoldOffsets[] = {-3, -1, 1, 3};
constexpr float kPullOffsets[] = {-0.06f, -0.03f, 0.03f, 0.06f};
// Waits before the press, for layouts that move (bricks, rings, on/off pots).
// How hard a level is for a player whose throws each succeed as often as
// the needed throws forgive (their mean forgiveness p, kept in 0.05..0.95):
// 10 times the chance of not bursting every pot with the balls at hand, that
// is of fewer than `pots` successes in `balls` independent throws. Misses
// are free while balls remain, so one pot with three balls is gentle and
// three pots with three balls exacting, whatever each throw asks.
double Difficulty(double forgiveness, int pots, int balls) {
    const double p = std::clamp(forgiveness, 0.05, 0.95);
    if (pots <= 0) return 0;
    if (balls < pots) return 10;
    double win = 0;
    for (int j = pots; j <= balls; ++j) {
        double ways = 1;
        for (int i = 0; i < j; ++i) ways = ways * (balls - i) / (i + 1);
        win += ways * std::pow(p, j) * std::pow(1 - p, balls - j);
    }
    return 10 * (1 - win);
}

constexpr int kWaits[] = {10, 20, 30, 45, 60, 75, 90, 120, 150, 180};
// The grid of pulls every reached state is checked with for hanging balls.
constexpr float kGridAngles[] = {15, 50, 90, 130, 165};
constexpr float kGridPulls[] = {1.02f, 1.08f, 1.14f, 1.19f};
constexpr int kGridWaits[] = {17, 41};

long long Factorial(int n) {
    long long f = 1;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

class Pool {
  public:
    // With no threads the tasks run on the caller's thread, in WaitIdle.
    Pool(int threads, const std::vector<LevelSource>& sources) : sources_(sources) {
        for (int i = 0; i < threads; ++i)
            workers_.emplace_back([this, sources] {
                // A thread that cannot be set up (its files cannot be made)
                // still takes its share of the tasks, and drops them.
                std::optional<ThreadSetup> setup;
                try {
                    setup.emplace(sources);
                } catch (const std::exception&) {
                    broken_ = true;
                }
                Work(!setup);
            });
    }
    ~Pool() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        for (auto& w : workers_) w.join();
    }
    void Post(std::function<void()> task) {
        {
            std::lock_guard lock(m_);
            tasks_.push_back(std::move(task));
            ++pending_;
        }
        cv_.notify_one();
    }
    void WaitIdle() {
        if (workers_.empty()) {
            ThreadSetup setup(sources_);
            while (!tasks_.empty()) {
                auto task = std::move(tasks_.front());
                tasks_.pop_front();
                task();
                --pending_;
            }
            return;
        }
        std::unique_lock lock(m_);
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

  private:
    void Work(bool drop) {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            if (!drop) task();
            std::lock_guard lock(m_);
            if (--pending_ == 0) idle_.notify_all();
        }
    }
    std::mutex m_;
    std::condition_variable cv_, idle_;
    std::deque<std::function<void()>> tasks_;
    int pending_ = 0;
    bool stop_ = false;
    std::vector<LevelSource> sources_;
    std::vector<std::thread> workers_;

  public:
    std::atomic<bool> broken_{false};  // a thread dropped its tasks
};

// A state of a level: the targets burst so far with their throws, and the
// pot the game highlights next.
struct Node {
    std::vector<int> choices;       // chooser answers, one per target so far and the next
    std::vector<int> order;         // pots, in the order they were targets (the last: next)
    std::vector<ThrowSpec> throws;  // one per burst target
    std::vector<long long> pressFrames;
};

struct Level {
    LevelReport report;
    std::mutex m;
    std::set<std::string> hangStates;  // states already checked for hanging balls
    std::set<std::string> restSpots;   // faults already reported, by rest place
    int forgivenessQueued = 0;
};

class Search {
  public:
    Search(const std::vector<LevelSource>& sources, const VerifyOptions& o)
        : o_(o), pool_(o.threads, sources) {
        for (const auto& s : sources) {
            auto l = std::make_unique<Level>();
            l->report.source = s;
            levels_.push_back(std::move(l));
        }
    }

    std::vector<LevelReport> Run() {
        for (auto& l : levels_) {
            Level* level = l.get();
            Post([this, level] { OpenLevel(*level); });
        }
        pool_.WaitIdle();
        if (pool_.broken_)
            for (auto& l : levels_)
                Fault(*l, "cannot make temporary files (a search thread could not start)");
        std::vector<LevelReport> out;
        for (auto& l : levels_) {
            LevelReport& r = l->report;
            if (!r.forgiveness.empty()) {
                double mean = 0;
                for (double f : r.forgiveness) mean += f;
                mean /= static_cast<double>(r.forgiveness.size());
                r.difficulty =
                    Difficulty(mean, static_cast<int>(r.facts.pots.size()), r.facts.balls);
            } else if (!r.passed()) {
                r.difficulty = 10;
            }
            out.push_back(std::move(r));
        }
        return out;
    }

  private:
    void Fault(Level& l, const std::string& what, FaultDetail d = {}) {
        std::lock_guard lock(l.m);
        d.text = "level " + std::to_string(l.report.source.level) + ": " + what;
        l.report.faults.push_back(d.text);
        l.report.details.push_back(std::move(d));
    }

    bool Cancelled() const { return o_.progress && o_.progress->cancel.load(); }

    // Every task of the search goes through here, for the progress count
    // and so that a cancelled search drops what it has not begun.
    void Post(std::function<void()> task) {
        if (o_.progress) ++o_.progress->posted;
        pool_.Post([this, task = std::move(task)] {
            if (!Cancelled()) task();
            if (o_.progress) ++o_.progress->done;
        });
    }

    // A session at the node's state: the prefix replayed, the next ball ready.
    std::unique_ptr<Session> Open(Level& l, const Node& n, std::string* why = nullptr) {
        auto s = std::make_unique<Session>(l.report.source, n.choices);
        if (!s->Begin(why)) return nullptr;
        for (std::size_t i = 0; i < n.throws.size(); ++i) {
            ThrowResult r = s->Throw(n.throws[i], n.order[i], false, o_.hangSeconds);
            if (r.kind != ThrowResult::Kind::Hit || s->AwaitNext() != Session::Next::Ready) {
                if (why) *why = "a replayed throw did not repeat (the run is not deterministic)";
                return nullptr;
            }
        }
        return s;
    }

    void OpenLevel(Level& l) {
        auto s = std::make_unique<Session>(l.report.source, std::vector<int>{});
        std::string why;
        if (!s->Begin(&why)) {
            Fault(l, why);
            return;
        }
        const SceneFacts& f = s->facts();
        int pots = static_cast<int>(f.pots.size());
        {
            std::lock_guard lock(l.m);
            l.report.started = true;
            l.report.facts = f;
            l.report.casesTotal = static_cast<int>(Factorial(pots));
        }
        for (const std::string& item : f.outOfView)
            Fault(l, item + ": outside the view before the first throw (x " + Fixed(f.viewMin.x) +
                         ".." + Fixed(f.viewMax.x) + ", y " + Fixed(f.viewMin.y) + ".." +
                         Fixed(f.viewMax.y) + " on a 16:9 screen)");
        if (pots > f.balls) {
            Fault(l, std::to_string(pots) + " pots but only " + std::to_string(f.balls) + " balls");
            return;
        }
        s.reset();
        for (int c = 0; c < pots; ++c) {
            Node n{{c}, {c}, {}, {}};
            Post([this, &l, n] { SearchNode(l, n, nullptr); });
        }
    }

    // The pulls to try at a node, best first.
    std::vector<ThrowSpec> Candidates(const Session& s, int target) {
        const SceneFacts& f = s.facts();
        std::vector<bool> standing = s.Standing();
        std::vector<ModelPot> pots;
        int modelTarget = -1;
        for (std::size_t i = 0; i < f.pots.size(); ++i) {
            if (!standing[i]) continue;
            if (static_cast<int>(i) == target) modelTarget = static_cast<int>(pots.size());
            pots.push_back({f.pots[i].position, f.pots[i].radius});
        }
        std::vector<RankedAim> ranked = RankAims(f.bandCentre, pots, modelTarget);
        // Paths that run through a wall or a ring as things stand now go last.
        std::vector<Aim> clear, blocked;
        for (std::size_t i = 0; i < ranked.size() && i < 160; ++i) {
            bool hit = false;
            for (eng::Vec2 p : ranked[i].flight.path) {
                const float r = 0.22f;
                for (eng::Vec2 d : {eng::Vec2{0, 0}, eng::Vec2{r, 0}, eng::Vec2{-r, 0},
                                    eng::Vec2{0, r}, eng::Vec2{0, -r}})
                    if (s.Blocked(p + d, target)) hit = true;
                if (hit) break;
            }
            (hit ? blocked : clear).push_back(ranked[i].aim);
        }
        std::vector<ThrowSpec> out;
        std::set<std::tuple<int, float, float, int>> seen;
        auto add = [&](Aim a, int wait) {
            eng::Vec2 p = PullPoint(f.bandCentre, a);
            if (seen.insert({wait, p.x, p.y, 4}).second) out.push_back({wait, p, 4});
        };
        for (std::size_t i = 0; i < clear.size() && i < 8; ++i) add(clear[i], 0);
        for (int w : kWaits)
            for (std::size_t i = 0; i < clear.size() && i < 3; ++i) add(clear[i], w);
        // A path through a ring or past a brick opens only at some moments:
        // a spinning ring's gap comes round within about 1.5 s, so sweep the
        // waits finely over two of its turns.
        for (int w = 0; w <= 180; w += 4)
            for (std::size_t i = 0; i < blocked.size() && i < 6; ++i) add(blocked[i], w);
        for (float a = 5; a < 180; a += 10)
            for (float d : {1.05f, 1.12f, 1.19f})
                for (int w : {0, 60}) add({a, d}, w);
        return out;
    }

    void SearchNode(Level& l, Node n, std::unique_ptr<Session> warm) {
        const int target = n.order.back();
        const int pots = static_cast<int>(l.report.facts.pots.size());
        std::string why;
        std::unique_ptr<Session> s = warm ? std::move(warm) : Open(l, n, &why);
        if (!s) {
            Fault(l, "case " + CaseName(Completed(l, n)) + ": " + why);
            return;
        }
        if (o_.hangCheck) QueueHangCheck(l, n, *s);
        std::vector<ThrowSpec> candidates = Candidates(*s, target);
        long long trials = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (Cancelled()) return;
            if (!s) s = Open(l, n, &why);
            if (!s) {
                Fault(l, "case " + CaseName(Completed(l, n)) + ": " + why);
                return;
            }
            ++trials;
            ThrowResult r = s->Throw(candidates[i], target, true, o_.hangSeconds);
            if (r.kind != ThrowResult::Kind::Hit) {
                // A trial is a throw a player can make: a ball it leaves at
                // rest is a fault whatever the search was looking for.
                if (r.kind == ThrowResult::Kind::Hang) RestFault(l, n, candidates[i], r.restAt);
                s.reset();
                continue;
            }
            Session::Next next = s->AwaitNext();
            bool leaf = static_cast<int>(n.order.size()) == pots;
            if ((leaf && next != Session::Next::Won) || (!leaf && next != Session::Next::Ready)) {
                // The target burst, but the ball never ended its turn.
                if (auto at = s->BallAt(); next == Session::Next::Stuck && at)
                    RestFault(l, n, candidates[i], *at);
                s.reset();
                continue;
            }
            Node child = n;
            child.throws.push_back(candidates[i]);
            child.pressFrames.push_back(r.pressFrame);
            {
                std::lock_guard lock(l.m);
                l.report.trials += trials;
            }
            QueueForgiveness(l, n, candidates[i]);
            if (leaf) {
                CaseSolution sol{child.choices, child.order, child.throws, child.pressFrames};
                sol.pressFrames.push_back(s->frames());  // the frame the level is won
                std::lock_guard lock(l.m);
                ++l.report.casesWon;
                l.report.solutions[child.order] = std::move(sol);
                return;
            }
            // The next targets: the remaining pots, by the game's choice index.
            std::vector<int> remaining;
            for (int p = 0; p < pots; ++p)
                if (std::find(child.order.begin(), child.order.end(), p) == child.order.end())
                    remaining.push_back(p);
            std::vector<Node> children;
            for (std::size_t c = 0; c < remaining.size(); ++c) {
                Node k = child;
                k.choices.push_back(static_cast<int>(c));
                k.order.push_back(remaining[c]);
                children.push_back(std::move(k));
            }
            // The game chose the next target as the pot burst, and the
            // chooser answers 0 beyond the answers it was given: this session
            // stands where the first child begins.
            for (std::size_t c = 1; c < children.size(); ++c)
                Post([this, &l, k = children[c]] { SearchNode(l, k, nullptr); });
            SearchNode(l, std::move(children[0]), std::move(s));
            return;
        }
        {
            std::lock_guard lock(l.m);
            l.report.trials += trials;
        }
        const std::string& name = l.report.facts.pots[static_cast<std::size_t>(target)].name;
        long long lost = Factorial(pots - static_cast<int>(n.order.size()));
        std::string more =
            lost > 1 ? " (" + std::to_string(lost) + " cases begin " + CaseName(n.order) + ")" : "";
        FaultDetail d;
        d.kind = FaultDetail::Kind::Order;
        d.order = Completed(l, n);
        Fault(l,
              "case " + CaseName(d.order) + ": no throw bursts pot '" + name +
                  "' without touching another" + more,
              d);
    }

    // The node's order filled up with the remaining pots, for naming a case.
    std::vector<int> Completed(const Level& l, const Node& n) const {
        std::vector<int> order = n.order;
        for (int p = 0; p < static_cast<int>(l.report.facts.pots.size()); ++p)
            if (std::find(order.begin(), order.end(), p) == order.end()) order.push_back(p);
        return order;
    }

    void QueueForgiveness(Level& l, const Node& n, const ThrowSpec& found) {
        if (!o_.forgiveness) return;
        {
            std::lock_guard lock(l.m);
            if (l.forgivenessQueued >= o_.forgivenessBudget) return;
            ++l.forgivenessQueued;
        }
        Post([this, &l, n, found] {
            std::vector<ThrowSpec> nearby;
            for (float d : kPullOffsets) {
                nearby.push_back({found.wait, found.pull + eng::Vec2{d, 0}, found.hold});
                nearby.push_back({found.wait, found.pull + eng::Vec2{0, d}, found.hold});
            }
            for (int h : kHoldOffsets) nearby.push_back({found.wait, found.pull, found.hold + h});
            int ok = 0;
            long long trials = 0;
            for (const ThrowSpec& t : nearby) {
                auto s = Open(l, n);
                if (!s) break;
                ++trials;
                ThrowResult r = s->Throw(t, n.order.back(), true, o_.hangSeconds);
                if (r.kind == ThrowResult::Kind::Hit) ++ok;
                if (r.kind == ThrowResult::Kind::Hang) RestFault(l, n, t, r.restAt);
            }
            std::lock_guard lock(l.m);
            l.report.trials += trials;
            l.report.forgiveness.push_back(static_cast<double>(ok) /
                                           static_cast<double>(nearby.size()));
        });
    }

    // Every throw of the grid, from this state, must end its flight. States
    // with the same pots standing (and the same fading pot) are checked once.
    void QueueHangCheck(Level& l, const Node& n, const Session& s) {
        std::string key;
        std::vector<bool> standing = s.Standing();
        for (bool b : standing) key += b ? '1' : '0';
        const auto& target = l.report.facts.pots[static_cast<std::size_t>(n.order.back())];
        if (target.onOff) key += ":" + std::to_string(n.order.back());
        {
            std::lock_guard lock(l.m);
            if (!l.hangStates.insert(key).second) return;
        }
        eng::Vec2 centre = s.facts().bandCentre;
        std::vector<ThrowSpec> grid;
        for (float a : kGridAngles)
            for (float d : kGridPulls) grid.push_back({0, PullPoint(centre, {a, d}), 4});
        for (int w : kGridWaits)
            for (float a : {50.0f, 130.0f}) grid.push_back({w, PullPoint(centre, {a, 1.14f}), 4});
        for (const ThrowSpec& t : grid)
            Post([this, &l, n, t] {
                auto s2 = Open(l, n);
                if (!s2) return;
                ThrowResult r = s2->Throw(t, n.order.back(), false, o_.hangSeconds);
                {
                    std::lock_guard lock(l.m);
                    ++l.report.trials;
                    if (r.kind != ThrowResult::Kind::Hang) {
                        l.report.slowestFlight = std::max(l.report.slowestFlight, r.flightSeconds);
                        return;
                    }
                }
                RestFault(l, n, t, r.restAt);
            });
    }

    // The throw `t` from the node's state leaves its ball at `at`: a fault,
    // once per resting place (to half a unit).
    void RestFault(Level& l, const Node& n, const ThrowSpec& t, eng::Vec2 at) {
        std::lock_guard lock(l.m);
        std::string spot = Point({std::round(at.x * 2) / 2, std::round(at.y * 2) / 2});
        if (!l.restSpots.insert(spot).second) return;
        std::string after =
            n.order.size() > 1 ? ", after case " + CaseName(n.order) + " up to its last" : "";
        FaultDetail d;
        d.kind = FaultDetail::Kind::Rest;
        d.order = n.order;
        d.choices = n.choices;
        d.throws = n.throws;
        d.throws.push_back(t);
        d.restAt = at;
        Aim aim = AimOf(l.report.facts.bandCentre, t.pull);
        d.angle = aim.angle;
        d.pull = aim.distance;
        d.text = "level " + std::to_string(l.report.source.level) + ": a throw from " +
                 Point(t.pull) + " (" + PullWords(l.report.facts.bandCentre, t.pull) +
                 ") rests at " + Point(at) + " after " +
                 Fixed(static_cast<float>(o_.hangSeconds), 0) + " s (wait " +
                 std::to_string(t.wait) + " frames" + after + ")";
        l.report.faults.push_back(d.text);
        l.report.details.push_back(std::move(d));
    }

    const VerifyOptions& o_;
    std::vector<std::unique_ptr<Level>> levels_;
    Pool pool_;  // last: its threads stop before the levels go
};

}  // namespace

std::string CaseName(const std::vector<int>& order) {
    std::string s;
    for (std::size_t i = 0; i < order.size(); ++i)
        s += (i ? "-" : "") + std::to_string(order[i] + 1);
    return s;
}

std::vector<int> SeededChoices(unsigned long long seed, int pots) {
    eng::Random::SetChooser({});
    eng::Random::Seed(seed);
    std::vector<int> out;
    for (int left = pots; left >= 1; --left) out.push_back(eng::Random::Range(0, left));
    return out;
}

std::vector<LevelReport> Verify(const std::vector<LevelSource>& levels, const VerifyOptions& o) {
    // The trials' files (data folders, a swapped asset tree) go in a folder
    // of the process's own, held for the length of the search.
    std::string why;
    std::shared_ptr<TrialFolder> folder = TrialFolder::Acquire(&why);
    if (folder) try {
            bool swapped = std::any_of(levels.begin(), levels.end(),
                                       [](const LevelSource& s) { return !s.layoutFile.empty(); });
            if (swapped) (void)SwapAssetRoot(levels);
        } catch (const std::exception& e) {
            folder.reset();
            why = e.what();
        }
    if (!folder) {
        std::string text =
            why.starts_with("cannot make") ? why : "cannot make temporary files (" + why + ")";
        std::vector<LevelReport> out;
        for (const LevelSource& s : levels) {
            LevelReport r;
            r.source = s;
            r.difficulty = 10;
            FaultDetail d;
            d.text = "level " + std::to_string(s.level) + ": " + text;
            r.faults.push_back(d.text);
            r.details.push_back(d);
            out.push_back(std::move(r));
        }
        return out;
    }
    Search search(levels, o);
    return search.Run();
}

}  // namespace verifier
