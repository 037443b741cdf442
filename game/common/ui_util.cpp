/*
 * Opens pop-ups from templates and fills in their buttons, labels and pictures, putting up with
 * absent objects so that a template without some part still opens. Spawn feeds MakePanel, which
 * feeds OpenPanel; the path form of BindButton finds the child and passes it to the object form.
 * Binding problems are logged, while the text and picture setters do nothing without a word.
 */
#include "game/common/ui_util.h"

#include "engine/assets/templates.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_tween.h"

namespace game {

using eng::Object;

Object* Spawn(const std::string& templatePath) {
    return eng::Instantiate(templatePath, nullptr);
}

Object* MakePanel(const std::string& templatePath, const std::string& name, eng::Transform* parent,
                  bool keepWorldPlacement) {
    Object* panel = Spawn(templatePath);
    if (!panel) return nullptr;
    panel->SetName(name);
    panel->transform().SetParent(parent, keepWorldPlacement);
    return panel;
}

Object* OpenPanel(const std::string& templatePath, const std::string& name, eng::Transform* parent,
                  bool keepWorldPlacement) {
    Object* panel = MakePanel(templatePath, name, parent, keepWorldPlacement);
    if (!panel) return nullptr;
    // Set after the parenting, since both values are relative to the parent; they replace whatever
    // position and scale `keepWorldPlacement` led to.
    panel->transform().SetAnchoredPosition3D({0, 0, 0});
    panel->transform().SetLocalScale({1, 1, 1});
    return panel;
}

void BindButton(Object* button, std::function<void()> onClick) {
    auto* b = button ? button->GetComponent<eng::Button>() : nullptr;
    if (!b) {
        eng::Log::Warn("UI", std::string("no button to bind on ") +
                                 (button ? "'" + button->path() + "'" : "a missing object"));
        return;
    }
    b->onClick.AddListener(std::move(onClick));
}

void BindButton(Object* root, std::string_view path, std::function<void()> onClick) {
    Object* button = root ? root->Find(path) : nullptr;
    if (!button) {
        eng::Log::Warn("UI", "no child '" + std::string(path) + "' under '" +
                                 (root ? root->path() : std::string("?")) + "'");
        return;
    }
    // A child that exists but has no Button component is reported by the other overload.
    BindButton(button, std::move(onClick));
}

namespace {
eng::Text* TextOn(Object* o) {
    if (!o) return nullptr;
    // The object's own label wins over that of a child called "Text".
    if (auto* t = o->GetComponent<eng::Text>()) return t;
    Object* child = o->Find("Text");
    return child ? child->GetComponent<eng::Text>() : nullptr;
}
}  // namespace

void SetText(Object* o, const std::string& text) {
    if (auto* t = TextOn(o)) t->text = text;
}

void SetText(Object* o, eng::Message message) {
    if (auto* t = TextOn(o)) t->SetMessage(std::move(message));
}

void SetSprite(Object* o, const eng::Sprite& sprite) {
    if (auto* image = o ? o->GetComponent<eng::Image>() : nullptr) image->sprite = sprite;
}

eng::Tween* TweenImageColor(Object& o, eng::Color to, double seconds) {
    auto* image = o.GetComponent<eng::Image>();
    // Callers must test the result before chaining settings on it.
    return image ? &eng::TweenColor(*image, to, seconds) : nullptr;
}

}  // namespace game
