// What a canvas draws: images (a sprite or a plain colour, with fills) and
// text labels. Both fill their object's rect (Transform::rect()).
//
// A graphic with raycastTarget takes the pointer: the UiSystem gives a press
// to the topmost one under it, and the nearest Button at or above that
// object gets the click. A dim full-screen image therefore blocks what lies
// under a pop-up.
#pragma once

#include <string>

#include "engine/core/reflect.h"
#include "engine/text/language.h"

namespace eng {

class Renderer;

class Graphic : public Component {
  public:
    static constexpr const char* kTypeName = "Graphic";

    Color color;
    bool raycastTarget = true;
    // Multiplied into color when drawn; a Button sets it for its looks.
    Color tint{1, 1, 1, 1};

    Color drawColor() const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    }
    // m: local units -> target pixels. Called by the canvas while drawing.
    virtual void DrawUi(Renderer& r, const Affine& m) = 0;
    // Whether a point in local units is on the graphic.
    virtual bool HitTest(Vec2 local) const { return transform().rect().Contains(local); }
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Where a fill starts: Horizontal uses Left/Right, Vertical Bottom/Top;
// Radial360 starts from the given edge's middle, round the centre.
enum class FillOrigin { Left, Right, Bottom, Top };

class Image : public Graphic {
    PLONK_COMPONENT(Image)
  public:
    Sprite sprite;         // empty: a solid colour rectangle
    float fillAmount = 1;  // 0..1, used when fillMethod is not None
    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;
    bool preserveAspect = false;  // fit the sprite's aspect inside the rect

    void DrawUi(Renderer& r, const Affine& m) override;
    static void Reflect(TypeBuilder<Image>& t);
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A label. fontSize is in canvas units and scales with the canvas; the text
// is rendered at the pixel size it is shown at. Labels do not take the
// pointer unless raycastTarget is set.
//
// `text` is English (see engine/text/language.h): the label shows its
// translation in the language in use, or a Message's (SetMessage) while
// `text` still holds that message's English. A text too large for the rect
// is drawn smaller, down to kFitFloor of its size, wrapping where the label
// wraps. Within a block of several lines, each line of a right-to-left
// language starts at the right (TextCache); the label's own alignment keeps
// its place in the layout, which is drawn the same way in every language.
class Text : public Graphic {
    PLONK_COMPONENT(Text)
  public:
    static constexpr float kFitFloor = 0.6f;

    Text() {
        color = {0.196f, 0.196f, 0.196f, 1};
        raycastTarget = false;
    }
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;  // break lines at the rect's width
    bool bold = false;
    // A black ring round the glyphs, in canvas units (0: none): white text
    // that must read over light or busy pictures.
    float outline = 0;

    // Sets text to the message's English and shows its translation.
    void SetMessage(Message m);
    // What the label shows in the language in use.
    std::string shown() const;

    // The size of the block of text as last drawn, in the rect's units (0 x 0
    // before the first draw or when nothing was drawn): tests compare it with
    // the rect to tell a label that does not fit.
    Vec2 drawnSize() const { return drawn_; }
    // Where its letters were last drawn, in the rect's units and frame
    // (its min corner and size; all 0 when nothing was drawn): the lit pixels, not
    // the room above and below them that the lines keep.
    Rect drawnInk() const { return ink_; }
    // The scale the text was last drawn at to fit (1: its own size).
    float drawnScale() const { return drawnScale_; }
    // The pixel size the font was last drawn at.
    int drawnPixels() const { return px_; }

    void DrawUi(Renderer& r, const Affine& m) override;
    static void Reflect(TypeBuilder<Text>& t);

  private:
    Vec2 drawn_{0, 0};
    Rect ink_{0, 0, 0, 0};
    float drawnScale_ = 1;
    Message message_;
    std::string messageEnglish_;
    int px_ = 0;
};

}  // namespace eng

PLONK_ENUM_NAMES(eng::FillMethod, "None", "Horizontal", "Vertical", "Radial360")
PLONK_ENUM_NAMES(eng::FillOrigin, "Left", "Right", "Bottom", "Top")
PLONK_ENUM_NAMES(eng::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
                 "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
