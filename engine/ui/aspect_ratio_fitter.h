// Keeps a rect at one aspect while it covers or fits inside its parent's
// rect, whatever the window's shape: a backdrop picture that must reach every
// edge of the screen without being stretched out of shape.
//
//   {"type": "AspectRatioFitter", "aspectMode": "EnvelopeParent", "aspectRatio": 1.7778}
//
// The rect is centred on its parent (anchors and pivot in the middle, its
// anchored position kept); the size is set when the fitter wakes and every
// frame after, so a resized window is followed.
#pragma once

#include "engine/core/reflect.h"

namespace eng {

enum class AspectMode {
    None,            // leaves the rect alone
    FitInParent,     // as large as fits inside the parent
    EnvelopeParent,  // as small as covers the parent
};

class AspectRatioFitter : public Component {
    PLONK_COMPONENT(AspectRatioFitter)
  public:
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;  // width over height

    void Awake() override { Apply(); }
    void Update() override { Apply(); }
    void Apply();

    static void Reflect(TypeBuilder<AspectRatioFitter>& t);
};

}  // namespace eng

PLONK_ENUM_NAMES(eng::AspectMode, "None", "FitInParent", "EnvelopeParent")
