/*
 * Holds the placement rules of a layout and its conversions to a level template, to JSON and back.
 * For the rules a piece becomes a circle or a turned rectangle in grid steps, tested against the
 * field, the slingshot's area and the other pieces. PlacementProblem judges one piece;
 * LayoutProblem checks the counts, then calls it for each piece. ParseLayoutText limits size and
 * nesting before it parses, and LayoutFromJson ends with LayoutProblem, so a layout that was read
 * has passed the same rules. LevelTemplate and LayoutToJson check nothing themselves.
 */
#include "game/workshop/layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/storage/json_file.h"

namespace game::workshop {
namespace {

using nlohmann::json;

constexpr double kPi = 3.14159265358979323846;
// Canvas units per world unit under the level scene's canvas.
constexpr float kCanvas = 50;
// Must agree with the collider LevelTemplate gives a pot: 8 steps x 0.05 x 50 = a radius of 20
// canvas units.
constexpr int kPotRadius = 8;    // the collider, grid steps (0.4 world units)
constexpr int kRingRadius = 25;  // the spinning ring round a ring pot (1.25)
constexpr int kBrickSwing = 12;  // a brick swings 0.6 to either side
constexpr float kStrip = 6;      // the out-of-field strip on a block top, canvas units

// kind, name, label, sized, turns, w, h, minW, maxW, minH, maxH
const std::array<KindInfo, kPieceKinds> kKinds{{
    {PieceKind::Pot, "pot", "Pot", false, false, 0, 0, 0, 0, 0, 0},
    {PieceKind::OnOffPot, "onoff", "On/off pot", false, false, 0, 0, 0, 0, 0, 0},
    {PieceKind::RingPot, "ring", "Ring pot", false, false, 0, 0, 0, 0, 0, 0},
    {PieceKind::Wall, "wall", "Wall", true, true, 16, 40, 6, 60, 6, 180},
    {PieceKind::Plank, "plank", "Plank", true, true, 40, 8, 8, 120, 4, 20},
    {PieceKind::Brick, "brick", "Swinging brick", true, true, 32, 16, 8, 60, 8, 40},
    {PieceKind::Edge, "edge", "Out-of-field edge", true, true, 40, 2, 4, 354, 2, 20},
}};

// A piece's shape for the placement rules: a circle or a turned rectangle,
// in grid steps.
struct Shape {
    // Says which fields count: r for a circle, hw, hh, c and s for a rectangle. The centre serves
    // both.
    bool circle = false;
    double cx = 0, cy = 0, r = 0;         // circle
    // c and s are the cosine and sine of the turn; the defaults mean unturned, which the
    // slingshot's rectangle in PlacementProblem relies on.
    double hw = 0, hh = 0, c = 1, s = 0;  // rectangle half sizes, turn
};

// Pots take their radius from the kind alone, so their w, h and turn play no part here.
Shape ShapeOf(const Piece& p) {
    Shape sh;
    sh.cx = p.x;
    sh.cy = p.y;
    if (p.isPot()) {
        sh.circle = true;
        sh.r = p.kind == PieceKind::RingPot ? kRingRadius : kPotRadius;
        return sh;
    }
    // A brick sweeps its swing: the whole swept band counts.
    sh.hw = p.w / 2.0 + (p.kind == PieceKind::Brick ? kBrickSwing : 0);
    // Halved as a double, so an odd size keeps its half step: a height of 5 gives 2.5.
    sh.hh = p.h / 2.0;
    // The swing was added before the turn, so the widened band turns with the brick: the default
    // brick, 32 wide, has a half width of 16 + 12 = 28, and at turn 6 (90 degrees) it claims 28
    // steps above and below its centre.
    double a = p.turn * kTurnStep * kPi / 180;
    sh.c = std::cos(a);
    sh.s = std::sin(a);
    return sh;
}

// The four corners after the turn, in field coordinates. Callers take only minima and maxima over
// them, so nothing depends on their order.
std::array<std::array<double, 2>, 4> Corners(const Shape& r) {
    std::array<std::array<double, 2>, 4> out{};
    const double sx[] = {-1, 1, 1, -1}, sy[] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        double lx = sx[i] * r.hw, ly = sy[i] * r.hh;
        // Turns the local corner counter-clockwise, then moves it to the centre. At 90 degrees (c
        // 0, s 1) the corner (20, 4) of a plank lands at (-4, 20) from its centre.
        out[i] = {r.cx + lx * r.c - ly * r.s, r.cy + lx * r.s + ly * r.c};
    }
    return out;
}

// Touching is allowed: a pot may stand on a plank.
constexpr double kEps = 1e-6;

// Turns the circle's centre back into the rectangle's own frame, where the nearest point of the
// rectangle is a plain clamp on both axes, and compares the distance to that point with the
// radius.
bool CircleRect(const Shape& c, const Shape& r) {
    double dx = c.cx - r.cx, dy = c.cy - r.cy;
    double lx = dx * r.c + dy * r.s, ly = -dx * r.s + dy * r.c;
    double qx = std::clamp(lx, -r.hw, r.hw), qy = std::clamp(ly, -r.hh, r.hh);
    double ex = lx - qx, ey = ly - qy;
    // A pot (radius 8) 12 steps above a flat plank of half height 4 is 8 from it: 64 < 64 - kEps
    // is false, so it may stand there. At 11 steps, 49 < 64 overlaps. A centre inside the
    // rectangle gives distance 0 and so overlaps too.
    return ex * ex + ey * ey < c.r * c.r - kEps;
}

// Separating axis test: two convex shapes are apart exactly when their projections on some face
// normal don't overlap. Opposite sides of a rectangle are parallel, so two axes from each
// rectangle are enough.
bool RectRect(const Shape& a, const Shape& b) {
    auto ca = Corners(a), cb = Corners(b);
    for (const Shape* s : {&a, &b})
        for (int axis = 0; axis < 2; ++axis) {
            // Axis 0 is the rectangle's width direction and axis 1 its height direction, both of
            // length 1, so projections stay in grid steps and kEps keeps its meaning.
            double ax = axis == 0 ? s->c : -s->s, ay = axis == 0 ? s->s : s->c;
            double minA = 1e18, maxA = -1e18, minB = 1e18, maxB = -1e18;
            for (auto& p : ca) {
                double d = p[0] * ax + p[1] * ay;
                minA = std::min(minA, d);
                maxA = std::max(maxA, d);
            }
            for (auto& p : cb) {
                double d = p[0] * ax + p[1] * ay;
                minB = std::min(minB, d);
                maxB = std::max(maxB, d);
            }
            // One axis with a gap settles it. The tolerance keeps sine and cosine rounding from
            // turning mere contact into an overlap.
            if (maxA <= minB + kEps || maxB <= minA + kEps) return false;
        }
    return true;
}

bool Overlap(const Shape& a, const Shape& b) {
    if (a.circle && b.circle) {
        double dx = a.cx - b.cx, dy = a.cy - b.cy, r = a.r + b.r;
        // Squares are compared to spare the root. Two plain pots 16 steps apart only touch (256
        // against 256); at 15 steps, 225 is an overlap.
        return dx * dx + dy * dy < r * r - kEps;
    }
    if (a.circle) return CircleRect(a, b);
    // CircleRect wants the circle first; overlap is symmetric, so the arguments may be swapped.
    if (b.circle) return CircleRect(b, a);
    return RectRect(a, b);
}

// The shape's bounding box, grid steps.
void Bounds(const Shape& s, double& x0, double& y0, double& x1, double& y1) {
    if (s.circle) {
        x0 = s.cx - s.r;
        x1 = s.cx + s.r;
        y0 = s.cy - s.r;
        y1 = s.cy + s.r;
        return;
    }
    // Starts inside out, so the first corner replaces all four limits.
    x0 = y0 = 1e18;
    x1 = y1 = -1e18;
    for (auto& p : Corners(s)) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
}

// Two decimals are enough for multiples of the 0.05 grid. Trailing zeros go: 1.50 becomes "1.5"
// and 4.00 becomes "4". The result is used in messages and, parsed again, in LayoutToJson.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // Comes after the zeros: only a number whose decimals were all zeros still ends in the point.
    if (s.back() == '.') s.pop_back();
    // A tiny negative value prints as -0.00 and is trimmed to "-0".
    return s == "-0" ? "0" : s;
}

// A block's faces by their outward direction before it is turned.
struct Face {
    const char* name;
    int nx, ny;
};
constexpr Face kFaces[] = {
    {"TopStrip", 0, 1}, {"RightStrip", 1, 0}, {"BottomStrip", 0, -1}, {"LeftStrip", -1, 0}};

// Whether the face looks upward once the block is turned `turn` steps
// counter-clockwise. Whole turn steps: the quarter turns give exact zeros,
// so an upright side is never taken for an upward face.
bool FacesUp(const Face& f, int turn) {
    // The double remainder brings a negative turn into range as well: -6 becomes 18, which is 270
    // degrees.
    const int degrees = ((turn % kTurnSteps) + kTurnSteps) % kTurnSteps * kTurnStep;
    const int quarter = degrees % 90 == 0 ? degrees / 90 : -1;
    // The rotated normal's upward part: nx sin(a) + ny cos(a).
    if (quarter >= 0) {
        // Sines and cosines of 0, 90, 180 and 270 degrees. At 90 the right face gives 1 and looks
        // up, while the top face gives exactly 0. The library's cosine of a rounded pi/2 is a tiny
        // positive number and would count the top face as well.
        static constexpr int kSin[] = {0, 1, 0, -1}, kCos[] = {1, 0, -1, 0};
        return f.nx * kSin[quarter] + f.ny * kCos[quarter] > 0;
    }
    const double a = degrees * kPi / 180;
    // Between the quarter turns two neighbouring faces look up: at 45 degrees both the top and the
    // right face give about 0.71.
    return f.nx * std::sin(a) + f.ny * std::cos(a) > 0;
}

// The rotation is in degrees and is left out when it is zero.
json Rect(double x, double y, double w, double h, int turn) {
    json r = {{"anchoredPosition", {x, y}}, {"size", {w, h}}};
    if (turn) r["rotation"] = turn * kTurnStep;
    return r;
}

// A grid step is 2.5 canvas units. kGrid is a float and not exactly 0.05, so the product is
// rounded to hundredths: 177 steps give 442.5.
double Canvas(int steps) {
    return std::round(steps * kGrid * kCanvas * 100) / 100;
}

}  // namespace

// Indexes by the enum's value, so kKinds must list the kinds in the order of PieceKind; a new kind
// goes to the same place in both.
const KindInfo& Info(PieceKind k) {
    return kKinds[static_cast<std::size_t>(k)];
}

// The match is exact, including case. These names are stored in level files, so renaming one makes
// existing files unreadable.
std::optional<PieceKind> KindNamed(std::string_view name) {
    for (const auto& k : kKinds)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

int Layout::pots() const {
    return static_cast<int>(
        std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.isPot(); }));
}

int Snap(float world) {
    // Rounding, not truncation, absorbs the inexact float grid: -3.55 comes out just beside -71
    // and snaps to it.
    double v = std::round(static_cast<double>(world) / kGrid);
    // Clamped before the cast, because converting a double beyond int's range is undefined. The
    // limit lies far outside the field, so PlacementProblem still refuses such a piece.
    return static_cast<int>(std::clamp(v, -100000.0, 100000.0));
}

// Checks no placement: the piece may lie outside the field or on another one. A pot gets w and h
// of 0 from the table.
Piece MakePiece(PieceKind k, eng::Vec2 world) {
    Piece p;
    p.kind = k;
    p.x = Snap(world.x);
    p.y = Snap(world.y);
    p.w = Info(k).w;
    p.h = Info(k).h;
    return p;
}

std::string PieceName(const Layout& l, std::size_t i) {
    // Pieces are counted from 1 for the reader. An index past the end gives "?" instead of reading
    // beyond the vector.
    std::string kind = i < l.pieces.size() ? Info(l.pieces[i].kind).name : "?";
    return "piece " + std::to_string(i + 1) + " (" + kind + ")";
}

// i must be a valid index. The checks run from the piece itself outwards (size, turn, field,
// slingshot, other pieces), and only the first failure is reported.
std::optional<std::string> PlacementProblem(const Layout& l, std::size_t i) {
    const Piece& p = l.pieces[i];
    const KindInfo& k = Info(p.kind);
    if (k.sized && (p.w < k.minW || p.w > k.maxW || p.h < k.minH || p.h > k.maxH))
        return "its size " + Num(p.w * kGrid) + " x " + Num(p.h * kGrid) + " is outside " +
               Num(k.minW * kGrid) + ".." + Num(k.maxW * kGrid) + " x " + Num(k.minH * kGrid) +
               ".." + Num(k.maxH * kGrid);
    if (p.turn < 0 || p.turn >= kTurnSteps || (!k.turns && p.turn != 0))
        return std::string("it cannot be turned that way");
    Shape s = ShapeOf(p);
    double x0, y0, x1, y1;
    Bounds(s, x0, y0, x1, y1);
    // Touching the border is inside: a plain pot centred at y -72 reaches down to -80, the field's
    // bottom, and is accepted.
    if (x0 < kFieldLeft - kEps || x1 > kFieldRight + kEps || y0 < kFieldBottom - kEps ||
        y1 > kFieldTop + kEps)
        return "it reaches outside the field (x " + Num(x0 * kGrid) + ".." + Num(x1 * kGrid) +
               ", y " + Num(y0 * kGrid) + ".." + Num(y1 * kGrid) +
               "; the field is x -8.85..8.85, y -4..4.95)";
    // The slingshot's area as an unturned rectangle from the field's bottom up to kSlingTop:
    // centre (-124, -38), half sizes 36 and 42.
    Shape sling;
    sling.cx = (kSlingLeft + kSlingRight) / 2.0;
    sling.cy = (kFieldBottom + kSlingTop) / 2.0;
    sling.hw = (kSlingRight - kSlingLeft) / 2.0;
    sling.hh = (kSlingTop - kFieldBottom) / 2.0;
    if (Overlap(s, sling)) return std::string("it stands in the slingshot's way");
    // The piece itself is skipped, since it would overlap its own shape. The lowest-numbered
    // neighbour is the one named.
    for (std::size_t j = 0; j < l.pieces.size(); ++j)
        if (j != i && Overlap(s, ShapeOf(l.pieces[j]))) return "it overlaps " + PieceName(l, j);
    return std::nullopt;
}

// The piece limit is checked before the placement loop, which compares each piece with the others:
// 40 pieces mean at most 40 x 39 = 1560 tests. A layout without pieces passes.
std::optional<std::string> LayoutProblem(const Layout& l) {
    if (l.balls < kMinBalls || l.balls > kMaxBalls)
        return std::to_string(l.balls) + " balls: a level gives 1 to 20";
    if (l.pieces.size() > static_cast<std::size_t>(kMaxPieces))
        return std::to_string(l.pieces.size()) + " pieces: a level holds at most " +
               std::to_string(kMaxPieces);
    if (l.pots() > kMaxPots)
        return std::to_string(l.pots()) + " pots: a level holds at most " +
               std::to_string(kMaxPots);
    // An overlapping pair is reported from its lower-numbered piece: if 1 and 3 collide and
    // nothing else is wrong, the text begins with piece 1 and names piece 3.
    for (std::size_t i = 0; i < l.pieces.size(); ++i)
        if (auto why = PlacementProblem(l, i)) return PieceName(l, i) + ": " + *why;
    return std::nullopt;
}

// Pots are collected in their own panel and everything else directly under the root, each group in
// piece order. The layout is taken as it is, so a caller that needs a valid level asks
// LayoutProblem first.
json LevelTemplate(const Layout& l, const std::string& name) {
    json pots = json::array(), others = json::array();
    // Pots and blocks are numbered apart, and the block number runs on across kinds: wall, pot,
    // brick become wall1, Pot1 and brick2.
    int potNo = 0, blockNo = 0;
    for (const Piece& p : l.pieces) {
        double x = Canvas(p.x), y = Canvas(p.y);
        if (p.isPot()) {
            // The picture is 45 units wide over a collider 40 across.
            pots.push_back({{"name", "Pot" + std::to_string(++potNo)},
                            {"tag", "Pig"},
                            {"rect", Rect(x, y, 45, 45, 0)},
                            {"components",
                             {{{"type", "Image"}, {"sprite", "pot"}},
                              {{"type", "CircleCollider2D"}, {"radius", 20}},
                              {{"type", "Pig"},
                               {"IsRing", p.kind == PieceKind::RingPot},
                               {"IsOnOff", p.kind == PieceKind::OnOffPot}},
                              {{"type", "Animation"}}}}});
            continue;
        }
        double w = Canvas(p.w), h = Canvas(p.h);
        std::string piece = std::string(Info(p.kind).name) + std::to_string(++blockNo);
        if (p.kind == PieceKind::Edge) {
            // An edge has no image and no strips: its whole area is a trigger with a Destroyer.
            others.push_back({{"name", piece},
                              {"rect", Rect(x, y, w, h, p.turn)},
                              {"components",
                               {{{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {w, h}}},
                                {{"type", "Destroyer"}}}}});
            continue;
        }
        // Pots and edges have already left the loop, so the last case can only be a brick.
        const char* sprite = p.kind == PieceKind::Wall    ? "wall"
                             : p.kind == PieceKind::Plank ? "platform"
                                                          : "brick";
        json comps = {
            {{"type", "Image"}, {"sprite", sprite}},
            {{"type", "BoxCollider2D"}, {"size", {w, h}}, {"bounciness", 0.3}, {"friction", 0.3}}};
        if (p.kind == PieceKind::Brick) {
            comps.push_back({{"type", "Animation"}});
            comps.push_back({{"type", "Brick"}, {"IsLeft", p.left}});
        }
        // No ball may come to rest on a block: a strip along every face that
        // looks upward once the block is turned ends the flight of a ball that
        // lands there. A steep face counts too: two of them make a cup.
        json strips = json::array();
        for (const Face& f : kFaces) {
            if (!FacesUp(f, p.turn)) continue;
            // A strip is kStrip thick across its face and as long as the face itself.
            double sw = f.nx != 0 ? kStrip : w, sh = f.nx != 0 ? h : kStrip;
            // The strip is placed in the block's unturned frame, lying against the face: the
            // default plank is 100 x 20 canvas units, so its top strip is centred at (20 + 6) / 2
            // = 13 and covers 10 to 16.
            strips.push_back(
                {{"name", f.name},
                 {"rect", Rect(f.nx * (w + kStrip) / 2, f.ny * (h + kStrip) / 2, sw, sh, 0)},
                 {"components",
                  {{{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {sw, sh}}},
                   {{"type", "Destroyer"}}}}});
        }
        others.push_back({{"name", piece},
                          {"rect", Rect(x, y, w, h, p.turn)},
                          {"components", comps},
                          {"children", strips}});
    }
    json root = {{"name", name},
                 {"rect", {{"size", {2400, 700}}}},
                 {"components",
                  {{{"type", "LevelReader"}, {"NoOfChance", l.balls}, {"PigPanel", "PigPanel"}}}},
                 {"children",
                  {{{"name", "PigPanel"}, {"rect", {{"size", {2400, 700}}}}, {"children", pots}}}}};
    // Appended after the panel, which stays the root's first child.
    for (auto& o : others) root["children"].push_back(std::move(o));
    return root;
}

// Values pass through Num and back so that the float grid leaves no trace: -71 steps are written
// as -3.55, not -3.5500000529. GridField snaps that back to -71.
json LayoutToJson(const Layout& l) {
    json pieces = json::array();
    for (const Piece& p : l.pieces) {
        json j = {{"kind", Info(p.kind).name},
                  {"x", std::stod(Num(p.x * kGrid))},
                  {"y", std::stod(Num(p.y * kGrid))}};
        if (Info(p.kind).sized) {
            j["w"] = std::stod(Num(p.w * kGrid));
            j["h"] = std::stod(Num(p.h * kGrid));
        }
        if (Info(p.kind).turns) j["angle"] = p.turn * kTurnStep;
        if (p.kind == PieceKind::Brick) j["left"] = p.left;
        pieces.push_back(std::move(j));
    }
    // LayoutFromJson compares format and version with these same values, so a change here needs
    // one there.
    return {{"format", "plonkaroo-level"}, {"version", 1}, {"balls", l.balls}, {"pieces", pieces}};
}

namespace {

// A number field in world units, snapped to the grid, from lo to hi grid
// steps.
bool GridField(const json& o, const char* key, int lo, int hi, int& out, std::string& why) {
    auto it = o.find(key);
    if (it == o.end()) {
        why = std::string("'") + key + "' is missing";
        return false;
    }
    if (!it->is_number()) {
        why = std::string("'") + key + "' is not a number";
        return false;
    }
    double v = it->get<double>();
    // A non-finite value becomes 0 only to keep the arithmetic defined; the next test still
    // refuses it. The range is tested after snapping, so 8.87 rounds to step 177 and passes as x.
    double steps = std::isfinite(v) ? std::round(v / kGrid) : 0;
    if (!std::isfinite(v) || steps < lo || steps > hi) {
        why = std::string("'") + key + "' is " + (std::isfinite(v) ? Num(v) : "not finite") +
              ", expected " + Num(lo * kGrid) + ".." + Num(hi * kGrid);
        return false;
    }
    // The range test has passed, so the cast cannot overflow. On failure `out` keeps its old
    // value.
    out = static_cast<int>(steps);
    return true;
}

}  // namespace

// Stops at the first problem and returns no partial layout. `why` may be null. Unknown keys are
// ignored, which lets a file carry a proof record beside the layout.
std::optional<Layout> LayoutFromJson(const json& j, std::string* why) {
    auto fail = [&](std::string w) -> std::optional<Layout> {
        if (why) *why = std::move(w);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("not a level (expected an object)");
    if (TextAt(j, "format") != "plonkaroo-level")
        return fail("not a level (\"format\" is not \"plonkaroo-level\")");
    if (!j.contains("version") || !j["version"].is_number_integer())
        return fail("'version' is missing or not a whole number");
    if (j["version"].get<long long>() != 1)
        return fail("made by a newer version of the game (level version " + j["version"].dump() +
                    "; this game reads version 1)");
    Layout l;
    if (!j.contains("balls") || !j["balls"].is_number_integer())
        return fail("'balls' is missing or not a whole number");
    long long balls = j["balls"].get<long long>();
    // Tested as a long long before the cast, so a huge number cannot wrap into the range.
    if (balls < kMinBalls || balls > kMaxBalls)
        return fail("'balls' is " + std::to_string(balls) + ", expected 1..20");
    l.balls = static_cast<int>(balls);
    if (!j.contains("pieces") || !j["pieces"].is_array())
        return fail("'pieces' is missing or not a list");
    const json& pieces = j["pieces"];
    if (pieces.size() > static_cast<std::size_t>(kMaxPieces))
        return fail(std::to_string(pieces.size()) + " pieces: a level holds at most " +
                    std::to_string(kMaxPieces));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const json& o = pieces[i];
        std::string at = "piece " + std::to_string(i + 1) + ": ", w;
        if (!o.is_object()) return fail(at + "not an object");
        auto kind = KindNamed(TextAt(o, "kind"));
        if (!kind)
            return fail(at + "'kind' is not one of pot, onoff, ring, wall, plank, brick, edge");
        // The point is a placeholder, as x and y are required below. What counts here are the
        // kind's default size and the default turn and swing.
        Piece p = MakePiece(*kind, {});
        const KindInfo& k = Info(*kind);
        // Limits only the centre; whether the body reaches outside the field is found by
        // LayoutProblem at the end.
        if (!GridField(o, "x", kFieldLeft, kFieldRight, p.x, w) ||
            !GridField(o, "y", kFieldBottom, kFieldTop, p.y, w))
            return fail(at + w);
        if (k.sized && (!GridField(o, "w", k.minW, k.maxW, p.w, w) ||
                        !GridField(o, "h", k.minH, k.maxH, p.h, w)))
            return fail(at + w);
        // Optional: without it the turn stays 0. On a pot even an angle of 0 is refused.
        if (auto a = o.find("angle"); a != o.end()) {
            if (!a->is_number_integer() || !k.turns)
                return fail(at + "'angle' must be a whole number of degrees, and only blocks turn");
            long long deg = a->get<long long>();
            if (deg < 0 || deg >= 360 || deg % kTurnStep)
                return fail(at + "'angle' is " + std::to_string(deg) +
                            ", expected a multiple of 15 from 0 to 345");
            // Exact, since the remainder was tested above: 45 degrees become turn 3.
            p.turn = static_cast<int>(deg / kTurnStep);
        }
        if (auto lf = o.find("left"); lf != o.end()) {
            if (!lf->is_boolean() || *kind != PieceKind::Brick)
                return fail(at + "'left' is for bricks only, true or false");
            p.left = lf->get<bool>();
        }
        l.pieces.push_back(p);
    }
    // Waits until all the pieces are read, because an overlap may involve a later one.
    if (auto problem = LayoutProblem(l)) return fail(*problem);
    return l;
}

std::string TextAt(const json& o, const char* key) {
    if (!o.is_object()) return {};
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The order matters: the size limit bounds the nesting scan, and the scan comes before the parser
// builds any values.
std::optional<Layout> ParseLayoutText(std::string_view text, std::string* why) {
    if (text.size() > kMaxLayoutFileBytes) {
        if (why)
            *why = "too large (" + std::to_string(text.size()) +
                   " bytes; a level file has at most 65536)";
        return std::nullopt;
    }
    // Whatever a level file holds beside the layout is nested no deeper
    // than any other data file: values this deep would exhaust the stack
    // of whatever copies or walks them.
    if (eng::NestedDeeperThan(text, eng::kMaxJsonDepth)) {
        if (why) *why = "nested deeper than " + std::to_string(eng::kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    // With exceptions turned off, bad text gives a discarded value instead of a throw.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        if (why) *why = "not valid JSON";
        return std::nullopt;
    }
    return LayoutFromJson(j, why);
}

}  // namespace game::workshop
