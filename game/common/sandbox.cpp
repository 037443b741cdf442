/*
 * Spins and swings objects, drops balls on a timer, counts clicks and opens a pop-up. Spin works
 * each frame, while Swing builds a clip once and leaves the movement to the Animation component.
 * Dropper passes both the children it starts with and the balls it makes through Keep, which holds
 * the running count and the queue of handles. PopupOpener builds its window from the JSON text
 * below and remembers the handle, so that it opens one at a time; the window's own button leads to
 * Popup, which destroys it.
 */
#include "game/common/sandbox.h"

#include <memory>

#include "engine/assets/templates.h"
#include "engine/core/animation.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"

namespace game {

using eng::Object;

void Spin::Update() {
    // Scaled by the frame time, so the speed does not depend on the frame rate.
    transform().SetLocalRotation(transform().localRotation() +
                                 degreesPerSecond * static_cast<float>(eng::DeltaTime()));
}

void Spin::Reflect(eng::TypeBuilder<Spin>& t) {
    t.Field("degreesPerSecond", &Spin::degreesPerSecond);
}

// The start position is read once and becomes the centre of the movement. The object therefore
// begins at one end of the swing, not at the place where it was put.
void Swing::Start() {
    // Flat keys ease in and out of both ends, which reads as a swing.
    eng::Vec3 home = transform().localPosition();
    float half = period / 2;
    // For a centre of 2, a reach of 1 and a period of 4 the keys are 1 at time 0, 3 at time 2 and
    // 1 at time 4. The first and last values are equal, so a repeat joins without a jump.
    auto curve = [&](float centre, float reach) {
        eng::AnimationCurve c;
        c.AddKey(0, centre - reach);
        c.AddKey(half, centre + reach);
        c.AddKey(period, centre - reach);
        return c;
    };
    auto clip = std::make_shared<eng::AnimationClip>();
    clip->name = "swing";
    clip->SetCurve(eng::AnimProperty::LocalPositionX, curve(home.x, offset.x));
    clip->SetCurve(eng::AnimProperty::LocalPositionY, curve(home.y, offset.y));
    auto* anim = GetComponent<eng::Animation>();
    // An Animation already on the object is reused, and the clip is added to it.
    if (!anim) anim = gameObject().AddComponent<eng::Animation>();
    anim->AddClip(clip, clip->name);
    anim->Play(clip->name);
}

void Swing::Reflect(eng::TypeBuilder<Swing>& t) {
    t.Field("offset", &Swing::offset).Field("period", &Swing::period);
}

void Dropper::Start() {
    // Children placed in the scene count towards maxBalls and, being queued first, are the first
    // to be removed.
    for (auto* child : transform().children()) Keep(child->gameObject());
    InvokeRepeating([this] { Drop(); }, interval, interval);
}

void Dropper::Drop() {
    // Takes the drop points in turn by the running count, which includes the starting children. If
    // the count began at 0, two children and three points make the first drop use index 2, then 0,
    // then 1. With no points the ball appears at the dropper's own origin, since the position is
    // local to it.
    eng::Vec2 at = dropPoints.empty()
                       ? eng::Vec2{}
                       : dropPoints[static_cast<std::size_t>(dropped) % dropPoints.size()];
    Object& ball = eng::CurrentWorld().CreateObject("Ball", &transform());
    ball.transform().SetLocalPosition({at.x, at.y, 0});
    auto* sr = ball.AddComponent<eng::SpriteRenderer>();
    sr->sprite = sprite;
    // The size is the diameter, so that the picture covers the same circle as the collider.
    sr->size = {2 * radius, 2 * radius};
    sr->sortingOrder = sortingOrder;
    ball.AddComponent<eng::Rigidbody2D>();
    auto* col = ball.AddComponent<eng::CircleCollider2D>();
    col->radius = radius;
    col->bounciness = bounciness;
    Keep(ball);
}

// Oldest out first: with maxBalls at 3, the fourth ball removes the first. The running count is
// not lowered when a ball goes, so the turn through the drop points carries on.
void Dropper::Keep(Object& ball) {
    ++dropped;
    balls_.push_back(ball.handle());
    // The floor of 1 matters when maxBalls is zero or negative: without it the ball just added
    // would be destroyed straight away.
    while (balls_.size() > static_cast<std::size_t>(std::max(1, maxBalls))) {
        // A ball destroyed elsewhere still holds its place in the queue until it reaches the
        // front; its empty handle is then simply dropped.
        if (Object* old = balls_.front().get()) eng::Destroy(old);
        balls_.pop_front();
    }
}

void Dropper::Reflect(eng::TypeBuilder<Dropper>& t) {
    t.Field("interval", &Dropper::interval)
        .Field("dropPoints", &Dropper::dropPoints)
        .Field("maxBalls", &Dropper::maxBalls)
        .Field("sprite", &Dropper::sprite)
        .Field("radius", &Dropper::radius)
        .Field("bounciness", &Dropper::bounciness)
        .Field("sortingOrder", &Dropper::sortingOrder)
        .Field("dropped", &Dropper::dropped)
        .Method("Drop", &Dropper::Drop);
}

// Writes the label before any click, so it shows the prefix and the starting count.
void ClickCounter::Awake() {
    Show();
}

void ClickCounter::Count() {
    ++count;
    Show();
}

void ClickCounter::Show() {
    // With no label the count still rises; only the text is left out.
    if (eng::Text* t = label.get()) t->text = prefix + std::to_string(count);
}

void ClickCounter::Reflect(eng::TypeBuilder<ClickCounter>& t) {
    t.Field("label", &ClickCounter::label)
        .Field("prefix", &ClickCounter::prefix)
        .Field("count", &ClickCounter::count)
        .Method("Count", &ClickCounter::Count);
}

namespace {
// The pop-up: a dim layer over the whole canvas that takes every press, and
// a panel with a title, a line of text and a Close button.
const char* const kPopupTree = R"({
  "name": "Popup",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
  "components": [
    {"type": "Image", "color": "#10203aa8"},
    {"type": "Popup"}
  ],
  "children": [
    {
      "name": "Panel",
      "rect": {"size": [560, 380]},
      "components": [{"type": "Image", "sprite": "panel"}],
      "children": [
        {
          "name": "Header",
          "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                   "anchoredPosition": [0, -6], "size": [420, 105]},
          "components": [{"type": "Image", "sprite": "panel_header", "raycastTarget": false}],
          "children": [
            {
              "name": "Title",
              "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                       "anchoredPosition": [0, 4], "size": [-120, 0]},
              "components": [{"type": "Text", "fontSize": 38, "bold": true,
                              "alignment": "MiddleCenter", "color": "#ffffff"}]
            }
          ]
        },
        {
          "name": "Message",
          "rect": {"anchoredPosition": [0, 10], "size": [440, 120]},
          "components": [{"type": "Text", "fontSize": 28, "alignment": "MiddleCenter",
                          "color": "#5a3a22"}]
        },
        {
          "name": "Close",
          "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                   "anchoredPosition": [0, 80], "size": [220, 76]},
          "components": [
            {"type": "Image", "sprite": "button_red"},
            {"type": "Button", "onClick": [{"target": ".", "call": "Popup.Close"}]}
          ],
          "children": [
            {
              "name": "Text",
              "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
              "components": [{"type": "Text", "text": "Close", "fontSize": 32, "bold": true,
                              "alignment": "MiddleCenter", "color": "#ffffff"}]
            }
          ]
        }
      ]
    }
  ]
})";

// Does nothing when the path finds no object or the object has no Text, so the paths passed in
// must follow the names in the tree above.
void SetLabel(Object* root, std::string_view path, const std::string& text) {
    Object* o = root->Find(path);
    if (auto* t = o ? o->GetComponent<eng::Text>() : nullptr) t->text = text;
}
}  // namespace

void PopupOpener::Open() {
    // A further press while the window is still there is ignored, which prevents stacked copies.
    if (popup_) return;
    Object* p = parent.get();
    if (!p) {
        eng::Log::Warn("GAME", "PopupOpener on '" + gameObject().path() + "' has no parent");
        return;
    }
    // Parsed on the first open that has a parent, then kept and shared by all openers.
    static const eng::Json tree = eng::Json::parse(kPopupTree);
    Object* popup = eng::InstantiateJson(tree, &p->transform(), false, "sandbox pop-up");
    if (!popup) return;
    // Last sibling: drawn over, and hit before, everything else on the canvas.
    popup->transform().SetAsLastSibling();
    SetLabel(popup, "Panel/Header/Title", title);
    SetLabel(popup, "Panel/Message", message);
    // Stored only after a successful build, so a failed one leaves the opener ready to try again.
    popup_ = popup->handle();
}

void PopupOpener::Reflect(eng::TypeBuilder<PopupOpener>& t) {
    t.Field("parent", &PopupOpener::parent)
        .Field("title", &PopupOpener::title)
        .Field("message", &PopupOpener::message)
        .Property("isOpen", [](const PopupOpener& o) { return o.isOpen(); })
        .Method("Open", &PopupOpener::Open);
}

void Popup::Close() {
    // This component sits on the root of the tree, so the dim layer and the panel go together.
    eng::Destroy(&gameObject());
}

void Popup::Reflect(eng::TypeBuilder<Popup>& t) {
    // The Close button in the JSON calls "Popup.Close"; renaming the method here means changing it
    // there too.
    t.Method("Close", &Popup::Close);
}

PLONK_REGISTER(Spin)
PLONK_REGISTER(Swing)
PLONK_REGISTER(Dropper)
PLONK_REGISTER(ClickCounter)
PLONK_REGISTER(PopupOpener)
PLONK_REGISTER(Popup)

}  // namespace game
