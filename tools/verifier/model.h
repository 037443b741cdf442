// A ballistic model of a throw, used only to propose pulls worth trying in
// the real game (which alone decides).
//
// The slingshot throws at (centre - ball) * 14 * d, d = |centre - ball|,
// for 1.0 < d <= 1.2; the ball (radius 0.25, gravity scale 2, linear drag
// 0.05) is stepped as the physics engine steps it: velocity first (gravity,
// then drag), then position, 60 times a second.
#pragma once

#include <string>

#include <vector>

#include "engine/core/math.h"

namespace verifier {

struct ModelParams {
    float gravity = 9.81f * 2;
    float drag = 0.05f;
    float ballRadius = 0.25f;
    float power = 14;
    float minPull = 1.0f, maxPull = 1.2f;
    float floorY = -4.15f;  // top of the scene's ground trigger
    float maxSeconds = 4;
};

// A pull described by its launch direction (degrees, 0 = +x, 90 = up) and
// its distance from the band centre.
struct Aim {
    float angle = 0;
    float distance = 1.1f;
};

// The pointer position for an aim, on a 1/1024 grid so that it survives a
// round trip through decimal text (replay scripts) unchanged.
eng::Vec2 PullPoint(eng::Vec2 centre, Aim aim);
// The aim of a pull point: PullPoint's inverse (to the grid's rounding).
Aim AimOf(eng::Vec2 centre, eng::Vec2 pull);
eng::Vec2 LaunchVelocity(eng::Vec2 centre, eng::Vec2 pull, const ModelParams& m = {});

struct ModelPot {
    eng::Vec2 centre;
    float radius = 0.4f;
};

struct ModelFlight {
    bool hits = false;            // reaches the target before any other pot or the floor
    float miss = 1e9f;            // closest approach of the ball's centre to the target's
    int touchedOther = -1;        // the first other pot the path touches, if any
    std::vector<eng::Vec2> path;  // positions per step, up to the contact
};

ModelFlight Fly(eng::Vec2 start, eng::Vec2 velocity, const std::vector<ModelPot>& pots, int target,
                const ModelParams& m = {});

struct RankedAim {
    Aim aim;
    ModelFlight flight;
};

// Aims over the whole reach whose modelled flight bursts the target and no
// other pot, most central hit first, with one aim from each band of launch
// angles brought forward so that high and low arcs are both tried early.
std::vector<RankedAim> RankAims(eng::Vec2 centre, const std::vector<ModelPot>& pots, int target,
                                const ModelParams& m = {});

// Figures for messages and tables: "1.50", and a point as "(1.50, -2.00)".
std::string Fixed(float v, int digits = 2);
std::string Point(eng::Vec2 p);
// A pull in a player's words: "at 80 degrees, pull 1.18".
std::string PullWords(eng::Vec2 centre, eng::Vec2 pull);
// A number for a replay script: every digit a float holds, so the script
// replays the very throw ("%.10g").
std::string Num(float v);

}  // namespace verifier
