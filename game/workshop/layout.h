// A level made in the workshop: the balls and the pieces, on the workshop's
// grid, with the rules that say where a piece may stand.
//
// Positions and sizes are whole steps of kGrid world units and turns whole
// steps of kTurnStep degrees, so a layout survives a share code, a file and
// the level template it becomes without a rounding difference.
//
//   Layout l;  l.balls = 3;
//   l.pieces.push_back(MakePiece(PieceKind::Pot, {4.0f, -3.55f}));
//   if (auto problem = PlacementProblem(l, 0)) ...;   // "overlaps piece 2 (wall)"
//   eng::Json level = LevelTemplate(l, "MyLevel");     // a Levels/LevelN-style tree
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace game::workshop {

inline constexpr float kGrid = 0.05f;  // world units per grid step
inline constexpr int kTurnStep = 15;   // degrees per turn step
inline constexpr int kTurnSteps = 24;  // a whole turn
inline constexpr int kMaxPieces = 40;
inline constexpr int kMaxPots = 5;  // a proof plays every order: 5 pots are 120
inline constexpr int kMinBalls = 1, kMaxBalls = 20;

// The field a piece must stand in, in grid steps (world x -8.85..8.85, from
// the grass top at y -4 to 4.95): what the camera shows before a throw.
inline constexpr int kFieldLeft = -177, kFieldRight = 177, kFieldBottom = -80, kFieldTop = 99;
// Kept clear for the slingshot and the pull (world x -8.0..-4.4, y up to 0.2).
inline constexpr int kSlingLeft = -160, kSlingRight = -88, kSlingTop = 4;

enum class PieceKind { Pot, OnOffPot, RingPot, Wall, Plank, Brick, Edge };
inline constexpr int kPieceKinds = 7;

struct KindInfo {
    PieceKind kind;
    const char* name;   // in files and scripts: "pot", "onoff", "ring", ...
    const char* label;  // for the player: "Pot", "On/off pot", ...
    bool sized, turns;  // has a width and height / may be turned
    int w, h;           // default size, grid steps
    int minW, maxW, minH, maxH;
};
const KindInfo& Info(PieceKind k);
std::optional<PieceKind> KindNamed(std::string_view name);

struct Piece {
    PieceKind kind = PieceKind::Pot;
    int x = 0, y = 0;  // centre, grid steps
    int turn = 0;      // 0..kTurnSteps-1, counter-clockwise
    int w = 0, h = 0;  // grid steps (sized kinds only)
    bool left = true;  // a brick's first swing goes towards +x
    bool operator==(const Piece&) const = default;

    eng::Vec2 centre() const { return {x * kGrid, y * kGrid}; }
    bool isPot() const { return kind <= PieceKind::RingPot; }
};

struct Layout {
    int balls = 3;
    std::vector<Piece> pieces;
    bool operator==(const Layout&) const = default;
    int pots() const;
};

// A piece of kind k at the world point, snapped to the grid, default size.
Piece MakePiece(PieceKind k, eng::Vec2 world);
int Snap(float world);  // to grid steps, rounding to the nearest

// Why piece i cannot stand where it is (outside the field, in the
// slingshot's way, overlapping another piece), or nothing.
std::optional<std::string> PlacementProblem(const Layout& l, std::size_t i);
// The first problem of the whole layout: a piece's place, too many pieces or
// pots, balls out of range; "piece 3 (wall): overlaps piece 1 (pot)".
std::optional<std::string> LayoutProblem(const Layout& l);
std::string PieceName(const Layout& l, std::size_t i);  // "piece 3 (wall)"

// The layout as a level template (the form of assets/templates/Levels):
// pots in the pot panel in piece order, named Pot1, Pot2...; blocks with an
// out-of-field strip along their top.
nlohmann::json LevelTemplate(const Layout& l, const std::string& name);

// The workshop's file: {"format": "plonkaroo-level", "version": 1, "balls":
// 3, "pieces": [{"kind": "pot", "x": 4, "y": -3.55}, ...]} with world units
// and degrees. `extra` (the proof record) is kept beside.
inline constexpr std::size_t kMaxLayoutFileBytes = 64 * 1024;
nlohmann::json LayoutToJson(const Layout& l);
// Reads a layout; on failure nothing and `why` says what is wrong ("piece
// 2: 'x' is not a number"). Values are snapped to the grid; a layout whose
// pieces stand badly is refused too (LayoutProblem).
std::optional<Layout> LayoutFromJson(const nlohmann::json& j, std::string* why);
std::optional<Layout> ParseLayoutText(std::string_view text, std::string* why);
// `o[key]` when `o` is an object whose `key` is text, else "": a file from
// anyone may hold any type anywhere.
std::string TextAt(const nlohmann::json& o, const char* key);

}  // namespace game::workshop
