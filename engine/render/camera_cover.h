// Scales its object so that the sprite beside it covers the main camera's
// whole view at any window shape, keeping the sprite's aspect and never
// drawing it smaller than the data says. For a backdrop that moves with the
// camera (a child of the camera object, like the level's sky).
//
//   {"type": "CameraCover"}
#pragma once

#include "engine/core/reflect.h"

namespace eng {

class CameraCover : public Component {
    PLONK_COMPONENT(CameraCover)
  public:
    void Awake() override { Apply(); }
    void Update() override { Apply(); }
    void Apply();

    static void Reflect(TypeBuilder<CameraCover>& t);
};

}  // namespace eng
