// The pointer on the user interface. Add it to the world after the input
// system: its BeginFrame runs after input is latched for the frame and
// before any component's Update, so a click's handlers run before game code
// sees the same press.
//
// Each frame: layouts are rebuilt and scroll views clamped; then a press
// goes to the topmost raycast target under the pointer (screen canvases by
// sortingOrder, highest first, then world canvases from the front), and its
// nearest Button is pressed; a release over that same button clicks it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace eng {

class Button;
class Canvas;
class Graphic;
class ScrollRect;

class UiSystem : public System {
  public:
    // Pixels the pointer must move, while pressed, before a scroll view drags.
    float dragThreshold = 10;

    void BeginFrame() override;

    // The topmost raycast target under a point in target pixels, or nullptr.
    // Good until the end of the frame only. Without a world: the current one.
    static Graphic* Raycast(World& world, Vec2 screen);
    static Graphic* Raycast(Vec2 screen);
    // Whether the pointer is over a raycast target now (for game code that
    // must not react to presses meant for the interface).
    static bool IsPointerOverUi();
    // Root canvases, topmost first.
    static std::vector<Canvas*> CanvasesFrontToBack(World& world);
    static std::vector<Canvas*> CanvasesFrontToBack();

  private:
    // The root canvases front to back, found again only when an object's
    // activity, parent or components changed or a canvas's sort key did.
    const std::vector<Canvas*>& KeptCanvases(World& world);
    static std::vector<Canvas*> GatherCanvases(World& world);
    // The first scroll view of each active object, in creation order; found
    // again only when an object's activity, parent or components changed.
    const std::vector<ScrollRect*>& KeptViews(World& world);

    struct SortKey {
        bool overlay;
        int layer;  // of a world canvas, when there is an order to keep
        int order;
    };
    struct Kept {
        bool valid = false;
        std::uint64_t hierarchy = 0;
        std::uint64_t components = 0;
        bool holds(const World& world) const;
        void take(const World& world);
    };
    std::vector<Canvas*> canvases_;
    std::vector<SortKey> canvasKeys_;
    Kept canvasesKept_;
    std::vector<ScrollRect*> views_;
    Kept viewsKept_;

    Handle<Button> pressed_;
    Handle<ScrollRect> scroll_;
    Vec2 pressPos_;
    bool dragging_ = false;
};

// The nearest enabled component of type T at or above the object.
template <class T>
T* FindInParents(Object& o) {
    for (Transform* t = &o.transform(); t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>(); c && c->enabled()) return c;
    return nullptr;
}

}  // namespace eng
