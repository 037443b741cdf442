// A button: a press and a release on the same button clicks it (UiSystem).
//
// onClick runs its calls from data first, then the listeners added in code.
// A call from data names an object path within the same file, an operation
// "Type.Operation" of a component on it, and an optional argument:
//   "onClick": [{"target": "MenuHandler", "call": "MenuHandler.Level", "arg": "7"}]
// The operation is looked up in the component registry when the button is
// clicked, so a target made or changed later is still found; failures warn
// and the other calls still run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

namespace eng {

struct PersistentCall {
    std::string target;     // object path, as written in the file
    Handle<Object> object;  // resolved when loaded, when it could be
    std::string call;       // "Type.Operation"
    std::string arg;
};

class ButtonClickedEvent {
  public:
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    // Drops the listeners added in code; the calls from data stay.
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    // Runs every call; `from` is the clicking object (for paths and messages).
    void Invoke(Object& from);

    std::vector<PersistentCall> persistentCalls;

  private:
    std::vector<std::function<void()>> listeners_;
};

template <>
struct FieldTraits<ButtonClickedEvent> {
    static bool Read(const Json& j, ButtonClickedEvent& v, FieldContext* ctx, std::string& err);
    static Json Write(const ButtonClickedEvent& v);
};

class Button : public Component {
    PLONK_COMPONENT(Button)
  public:
    ButtonClickedEvent onClick;
    // A button that is not interactable ignores clicks and shows disabledColor.
    bool interactable = true;
    // The graphic tinted by the state; empty: the Image on this object.
    Handle<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Does what a real click does: runs onClick when the button is
    // interactable, enabled and on an active object. The UiSystem calls it on
    // a release over the pressed button; the script's `click PATH` too.
    void Click();
    // Held down by the pointer (set by the UiSystem).
    bool pressed() const { return pressed_; }
    void SetPressed(bool p) { pressed_ = p; }
    // Tints the target graphic for the present state; the canvas calls it
    // before drawing.
    void ApplyTint();
    Graphic* graphic() const;

    static void Reflect(TypeBuilder<Button>& t);

  private:
    bool pressed_ = false;
};

}  // namespace eng
