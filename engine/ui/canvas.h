// A canvas: the root of a user-interface tree of rect transforms.
//
// Screen overlay: laid out at a reference size (1280x720) and scaled
// uniformly to the draw target by min(w / 1280, h / 720); the canvas rect is
// the target size divided by that scale, so the reference layout stays whole
// and centred. A top inset (Screen::topInset, an ad banner's band) is taken
// off the target first, so nothing of the canvas lies under it. Drawn over
// the world, canvases by sortingOrder.
// World space: the canvas object's rect transform sits in the world and its
// local scale maps canvas units to world units (e.g. 0.02); drawn among the
// sprites by sortingLayerName / sortingOrder.
//
// A canvas below another canvas is drawn as part of the outer one.
#pragma once

#include <string>

#include "engine/core/reflect.h"
#include "engine/core/screen.h"
#include "engine/render/drawable.h"

namespace eng {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Drawable {
    PLONK_COMPONENT(Canvas)
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vec2 referenceResolution{Screen::kReferenceWidth, Screen::kReferenceHeight};
    std::string sortingLayerName = "UI";
    int sortingOrder = 0;

    // Canvas units -> pixels (screen overlay); 1 in world space.
    float scaleFactor() const;
    float ScaleFor(int w, int h) const;  // the same for a w x h target
    // Maps t's local units (those of t.rect()) to pixels of the draw target
    // at its current size (eng::Screen); world canvases use the main camera.
    Affine LocalToScreen(const Transform& t) const;
    // The outermost canvas above t (t's own included), or nullptr.
    static Canvas* Of(const Transform& t);
    bool isRootCanvas() const;
    // Screen overlay: sizes the canvas rect for a target of w x h pixels.
    // Drawing and the UiSystem call it; tests may too.
    void FitToScreen(int w, int h);

    bool IsOverlay() const override { return renderMode == RenderMode::ScreenSpaceOverlay; }
    int SortingLayerIndex() const override;
    int SortingOrder() const override { return sortingOrder; }
    bool Visible() const override { return isActiveAndEnabled() && isRootCanvas(); }
    void Draw(DrawContext& ctx) override;
    bool MapsItsParts() const override { return true; }

    void Awake() override;
    // The placement space of this canvas's objects (Transform::worldMatrix)
    // -> pixels of a w x h target.
    Affine WorldToScreen(int w, int h) const;

    static void Reflect(TypeBuilder<Canvas>& t);
};

}  // namespace eng

PLONK_ENUM_NAMES(eng::RenderMode, "ScreenSpaceOverlay", "WorldSpace")
