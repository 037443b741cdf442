// Colour tweens of interface graphics, on top of eng::Tween: the tween acts
// on the graphic's object (tweens::IsTweening sees it) and stops when the
// graphic or its object is destroyed.
#pragma once

#include "engine/core/tween.h"
#include "engine/ui/graphic.h"

namespace eng {

Tween& TweenColor(Graphic& g, Color to, double seconds);
// Only the alpha; the colour's other channels stay.
Tween& TweenAlpha(Graphic& g, float alpha, double seconds);

}  // namespace eng
