// Small helpers for the way the game opens pop-ups and binds their buttons.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/tween.h"
#include "engine/text/language.h"

namespace game {

// Makes an object from a resource template ("MainMenu/Confirmation") at the
// root of the scene; nullptr (logged) when the template cannot be made.
eng::Object* Spawn(const std::string& templatePath);

// A pop-up made from its template, given `name` and parented under `parent`
// (keeping its world placement or not); its own placement is left as it is.
eng::Object* MakePanel(const std::string& templatePath, const std::string& name,
                       eng::Transform* parent, bool keepWorldPlacement);

// The usual pop-up: MakePanel, then placed at anchored position (0, 0, 0)
// with local scale (1, 1, 1).
eng::Object* OpenPanel(const std::string& templatePath, const std::string& name,
                       eng::Transform* parent, bool keepWorldPlacement);

// Adds a click listener to the button at `path` under `root`. A missing
// child or button is logged and ignored.
void BindButton(eng::Object* root, std::string_view path, std::function<void()> onClick);
void BindButton(eng::Object* button, std::function<void()> onClick);

// The text of the label on `o` (or on its child "Text" when `o` has none).
void SetText(eng::Object* o, const std::string& text);
// The message's English on the label, shown in the language in use.
void SetText(eng::Object* o, eng::Message message);

// The picture of the image on `o`.
void SetSprite(eng::Object* o, const eng::Sprite& sprite);

// Tweens the colour of the image on `o`; nullptr when it has no image.
eng::Tween* TweenImageColor(eng::Object& o, eng::Color to, double seconds);

// A click listener that calls `fn` on `self` only while `self` exists.
template <class T>
std::function<void()> Call(T* self, void (T::*fn)()) {
    eng::Handle<T> h(self);
    return [h, fn] {
        if (T* t = h.get()) (t->*fn)();
    };
}

}  // namespace game
