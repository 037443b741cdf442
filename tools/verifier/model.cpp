/*
 * Turns a pull into a modelled arc and finds the arcs that reach a chosen pot. RankAims sweeps
 * launch angles and pull distances, snaps each to a pointer position with PullPoint, takes the
 * speed from LaunchVelocity and lets Fly step the ball until it meets something or time runs out.
 * The small text helpers at the end put the figures into messages and scripts. No state is shared,
 * so calls may come in any order.
 */
#include "tools/verifier/model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace verifier {

eng::Vec2 PullPoint(eng::Vec2 centre, Aim aim) {
    float a = aim.angle * 3.14159265f / 180.0f;
    // The ball is pulled to the side opposite its flight: angle 90 at distance 1.1 lies 1.1 below
    // the centre. On the grid that becomes 1126/1024, about 1.0996.
    eng::Vec2 p = centre - eng::Vec2{std::cos(a), std::sin(a)} * aim.distance;
    return {std::round(p.x * 1024.0f) / 1024.0f, std::round(p.y * 1024.0f) / 1024.0f};
}

Aim AimOf(eng::Vec2 centre, eng::Vec2 pull) {
    eng::Vec2 d = centre - pull;
    return {std::atan2(d.y, d.x) * 180.0f / 3.14159265f, d.Length()};
}

eng::Vec2 LaunchVelocity(eng::Vec2 centre, eng::Vec2 pull, const ModelParams& m) {
    eng::Vec2 d = centre - pull;
    // d already carries one factor of its length, so speed grows with the square of the pull: 1.1
    // gives 14 * 1.21 = 16.94.
    return d * (m.power * d.Length());
}

ModelFlight Fly(eng::Vec2 start, eng::Vec2 velocity, const std::vector<ModelPot>& pots, int target,
                const ModelParams& m) {
    ModelFlight f;
    const float h = 1.0f / 60.0f;
    const int steps = static_cast<int>(m.maxSeconds * 60);
    eng::Vec2 x = start, v = velocity;
    for (int i = 0; i < steps; ++i) {
        v.y -= m.gravity * h;
        v = v * (1.0f / (1.0f + h * m.drag));
        x = x + v * h;
        f.path.push_back(x);
        // Pots are tested in index order, so when two are in reach in one step the lower index
        // decides.
        for (std::size_t k = 0; k < pots.size(); ++k) {
            float reach = pots[k].radius + m.ballRadius;
            float dist = (x - pots[k].centre).Length();
            if (static_cast<int>(k) == target) {
                f.miss = std::min(f.miss, dist);
                if (dist < reach) {
                    f.hits = true;
                    // How central: keep following the line to its closest point.
                    eng::Vec2 y = x, w = v;
                    // These 20 steps leave out drag and add nothing to the path; they can only
                    // lower miss.
                    for (int j = 0; j < 20; ++j) {
                        w.y -= m.gravity * h;
                        y = y + w * h;
                        f.miss = std::min(f.miss, (y - pots[k].centre).Length());
                    }
                    return f;
                }
            } else if (dist < reach + 0.05f) {
                f.touchedOther = static_cast<int>(k);
                return f;
            }
        }
        if (x.y < m.floorY + m.ballRadius && v.y < 0) return f;
    }
    return f;
}

std::vector<RankedAim> RankAims(eng::Vec2 centre, const std::vector<ModelPot>& pots, int target,
                                const ModelParams& m) {
    std::vector<RankedAim> hits;
    for (float angle = 0.5f; angle < 180; angle += 0.5f) {
        for (float d = 1.01f; d <= m.maxPull - 0.0005f; d += 0.015f) {
            // Snapping moves a point by less than 0.001, so a cap 0.002 under maxPull keeps the
            // snapped pull within reach.
            Aim aim{angle, std::min(d, m.maxPull - 0.002f)};
            eng::Vec2 p = PullPoint(centre, aim);
            ModelFlight f = Fly(p, LaunchVelocity(centre, p, m), pots, target, m);
            if (f.hits) hits.push_back({aim, std::move(f)});
        }
    }
    std::sort(hits.begin(), hits.end(),
              [](const RankedAim& a, const RankedAim& b) { return a.flight.miss < b.flight.miss; });
    // The best of each 15-degree band first, then the rest in order.
    std::map<int, std::size_t> bestOfBand;
    // hits is sorted by miss and emplace keeps the first entry, so each band holds its most
    // central aim. Angle 44.5 falls in band 2, 45 in band 3.
    for (std::size_t i = 0; i < hits.size(); ++i)
        bestOfBand.emplace(static_cast<int>(hits[i].aim.angle / 15), i);
    std::vector<std::size_t> firsts;
    for (auto& [band, i] : bestOfBand) firsts.push_back(i);
    std::sort(firsts.begin(), firsts.end());
    std::vector<RankedAim> out;
    std::vector<bool> taken(hits.size());
    for (std::size_t i : firsts) {
        out.push_back(hits[i]);
        taken[i] = true;
    }
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (!taken[i]) out.push_back(std::move(hits[i]));
    return out;
}

std::string Fixed(float v, int digits) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(digits);
    s << v;
    return s.str();
}

std::string Point(eng::Vec2 p) {
    return "(" + Fixed(p.x) + ", " + Fixed(p.y) + ")";
}

std::string PullWords(eng::Vec2 centre, eng::Vec2 pull) {
    Aim a = AimOf(centre, pull);
    return "at " + Fixed(a.angle, 0) + " degrees, pull " + Fixed(a.distance);
}

std::string Num(float v) {
    char buf[32];
    // Nine significant digits are enough to restore a float exactly; ten leave one spare.
    std::snprintf(buf, sizeof buf, "%.10g", static_cast<double>(v));
    return buf;
}

}  // namespace verifier
