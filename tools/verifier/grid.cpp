/*
 * Plays a grid of slingshot throws against a level and picks out the balls that come to rest
 * without ending their turn. CheckProof takes its starting states from CaseStates, has PlayGrid
 * throw the grid from each of them, and sorts the results into faults. PlayGrid lays out the whole
 * result list first, so that worker threads can fill it by index from an atomic counter. Each
 * throw runs in its own Session, after the earlier throws of its state are repeated there. A throw
 * that could not be played keeps its default result, which CheckProof counts apart.
 */
#include "tools/verifier/grid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>

namespace verifier {

// With the default spec (179 - 1) / 2 gives 89 steps, so 90 angles, times 3 pulls: 270 throws for
// each wait. A step that is zero, negative or not a number gives an empty list.
std::vector<ThrowSpec> GridThrows(eng::Vec2 bandCentre, const GridSpec& g) {
    std::vector<ThrowSpec> out;
    if (!(g.angleStep > 0)) return out;
    // Counted, not summed, so that the last angle is not lost to rounding.
    const int angles =
        static_cast<int>(std::floor((g.angleTo - g.angleFrom) / g.angleStep + 1e-4f));
    for (int wait : g.waits)
        for (int i = 0; i <= angles; ++i)
            for (float pull : g.pulls)
                out.push_back({wait,
                               PullPoint(bandCentre,
                                         {g.angleFrom + static_cast<float>(i) * g.angleStep, pull}),
                               4});
    return out;
}

std::vector<GridThrow> PlayGrid(const LevelSource& level, const std::vector<GridState>& states,
                                const GridSpec& g) {
    std::vector<GridThrow> out;
    eng::Vec2 centre{};
    {
        // This session only reads the band centre, from which the pull points are worked out. The
        // block ends it and its ThreadSetup before the workers make their own, since work() may
        // run on this same thread.
        ThreadSetup setup({level});
        Session s(level, {});
        if (!s.Begin()) return out;
        centre = s.facts().bandCentre;
    }
    std::vector<ThrowSpec> grid = GridThrows(centre, g);
    // The list reaches its full size before a worker starts, so the references they take into it
    // stay valid, and its order does not depend on which thread finishes first.
    for (std::size_t k = 0; k < states.size(); ++k)
        for (const ThrowSpec& t : grid) {
            GridThrow gt;
            gt.state = static_cast<int>(k);
            gt.spec = t;
            gt.aim = AimOf(centre, t.pull);
            out.push_back(gt);
        }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        ThreadSetup setup({level});
        // next++ hands each index to exactly one worker, so no two write the same element and no
        // lock is needed.
        for (std::size_t i; (i = next++) < out.size();) {
            // Read between throws only: one under way is finished, while this index and those
            // after it keep their default result.
            if (g.cancel && g.cancel->load()) break;
            GridThrow& gt = out[i];
            const GridState& st = states[static_cast<std::size_t>(gt.state)];
            Session s(level, st.choices);
            if (!s.Begin()) continue;
            bool ready = true;
            // Each earlier throw must burst its own target and the game must be ready for the next
            // ball. Otherwise the grid throw would start from some other state, so it is left
            // unplayed.
            for (std::size_t j = 0; j < st.throws.size() && ready; ++j) {
                int target = j < st.targets.size() ? st.targets[j] : -1;
                ready = s.Throw(st.throws[j], target, false, g.flightSeconds).kind ==
                            ThrowResult::Kind::Hit &&
                        s.AwaitNext() == Session::Next::Ready;
            }
            if (!ready) continue;
            int target = st.throws.size() < st.targets.size() ? st.targets[st.throws.size()] : -1;
            gt.result = s.Throw(gt.spec, target, false, g.flightSeconds);
        }
    };
    if (g.threads <= 0) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (int i = 0; i < g.threads; ++i) pool.emplace_back(work);
        for (auto& t : pool) t.join();
    }
    return out;
}

// State k holds the first k throws and the first k + 1 targets and choices. For three throws with
// order {2, 0, 1}, state 1 has one throw and targets {2, 0}. Without a solution there is one blank
// state, the level's start.
std::vector<GridState> CaseStates(const LevelReport& r) {
    std::vector<GridState> out;
    if (r.solutions.empty()) {
        out.push_back({});
        return out;
    }
    const CaseSolution& c = r.solutions.begin()->second;
    for (std::size_t k = 0; k < c.throws.size(); ++k) {
        GridState s;
        s.choices.assign(
            c.choices.begin(),
            c.choices.begin() + static_cast<std::ptrdiff_t>(std::min(k + 1, c.choices.size())));
        s.throws.assign(c.throws.begin(), c.throws.begin() + static_cast<std::ptrdiff_t>(k));
        s.targets.assign(c.order.begin(), c.order.begin() + static_cast<std::ptrdiff_t>(
                                                                std::min(k + 1, c.order.size())));
        out.push_back(std::move(s));
    }
    return out;
}

ProofCheck CheckProof(const LevelReport& r, const GridSpec& g) {
    ProofCheck out;
    std::vector<GridState> states = CaseStates(r);
    std::vector<GridThrow> throws = PlayGrid(r.source, states, g);
    std::set<std::string> spots;
    long long unplayed = 0;
    for (const GridThrow& t : throws) {
        if (t.result.kind == ThrowResult::Kind::NoThrow) {
            ++unplayed;
            continue;
        }
        ++out.throws;
        if (t.result.kind != ThrowResult::Kind::Hang) continue;
        ++out.rests;
        eng::Vec2 at = t.result.restAt;
        // Places are told apart to the half unit, across all states: x = 1.2 becomes 1.0 and x =
        // 1.3 becomes 1.5. Further balls at a known place count in rests but add no line.
        if (!spots.insert(Point({std::round(at.x * 2) / 2, std::round(at.y * 2) / 2})).second)
            continue;
        // What the workshop needs to mark the place and replay the throw.
        const GridState& st = states[static_cast<std::size_t>(t.state)];
        FaultDetail d;
        d.kind = FaultDetail::Kind::Rest;
        d.order = st.targets;
        d.choices = st.choices;
        d.throws = st.throws;
        d.throws.push_back(t.spec);
        d.restAt = at;
        d.angle = t.aim.angle;
        d.pull = t.aim.distance;
        // CaseStates puts k throws before state k, so t.state is also the number of pots already
        // burst.
        d.text = "level " + std::to_string(r.source.level) +
                 ": the proof missed a resting ball: a throw from " + Point(t.spec.pull) + " (" +
                 PullWords(r.facts.bandCentre, t.spec.pull) + ") rests at " + Point(at) +
                 " after " + Fixed(static_cast<float>(g.flightSeconds), 0) + " s" +
                 (t.state > 0 ? " (after " + std::to_string(t.state) + " burst)" : "");
        // Both lists grow together, so one index gives a fault's text and its detail; main copies
        // them in pairs.
        out.faults.push_back(d.text);
        out.details.push_back(std::move(d));
    }
    // A throw the grid could not play (its case did not replay) is no throw
    // checked; a cancelled check is no fault of the level.
    if (unplayed > 0 && !(g.cancel && g.cancel->load())) {
        FaultDetail d;
        d.text = "level " + std::to_string(r.source.level) + ": " + std::to_string(unplayed) +
                 " throws of the check could not be played (the case's throws did not repeat)";
        out.faults.push_back(d.text);
        out.details.push_back(std::move(d));
    }
    return out;
}

}  // namespace verifier
