/*
 * Runs a button's actions and converts its list of calls from and to JSON. Button::Click checks
 * the button's state and hands over to ButtonClickedEvent::Invoke, which finds each call's target
 * object, then its component and operation, and last runs the listeners added in code. Read checks
 * the form of the calls at load time, while whether the operation exists is found out at the
 * click. ApplyTint shows the state as a colour on the target graphic.
 */
#include "engine/ui/button.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace eng {

namespace {
// Looks from the top of the tree, whichever object was clicked. With a root named Menu, both
// "Panel/Play" and "Menu/Panel/Play" can find the same object; the path is tried as written first,
// and the root's name is cut off only if that fails.
Object* FindFrom(Object& from, const std::string& path) {
    Transform* root = from.transform().root();
    if (!root) return nullptr;
    Object& r = root->gameObject();
    if (path == r.name()) return &r;
    if (Object* o = r.Find(path)) return o;
    std::string prefix = r.name() + "/";
    if (path.rfind(prefix, 0) == 0) return r.Find(path.substr(prefix.size()));
    return nullptr;
}
}  // namespace

void ButtonClickedEvent::Invoke(Object& from) {
    // Copies: a call may rebind or destroy this very button.
    auto calls = persistentCalls;
    auto listeners = listeners_;
    std::string where = from.path();
    for (const PersistentCall& pc : calls) {
        // The object resolved at load is preferred; without it the path is searched anew at every
        // click.
        Object* target = pc.object ? pc.object.get() : FindFrom(from, pc.target);
        if (!target) {
            Log::Warn("UI", "button '" + where + "': no object '" + pc.target + "' for " + pc.call);
            continue;
        }
        ResolvedCall bound = ResolveCall(pc.call);
        Component* comp = bound ? target->GetComponent(bound.type) : nullptr;
        if (!comp) {
            Log::Warn("UI",
                      "button '" + where + "': '" + pc.target + "' has no operation " + pc.call);
            continue;
        }
        std::string err;
        if (!bound.method->call(*comp, pc.arg, err))
            Log::Warn("UI", "button '" + where + "': " + pc.call + ": " + err);
    }
    for (auto& fn : listeners)
        if (fn) fn();
}

bool FieldTraits<ButtonClickedEvent>::Read(const Json& j, ButtonClickedEvent& v, FieldContext* ctx,
                                           std::string& err) {
    if (j.is_null()) {
        v.persistentCalls.clear();
        return true;
    }
    if (!j.is_array()) return PLONK_FIELD_ERR("expected a list of calls");
    // Filled apart and moved into v only at the end, so an error in a later call leaves the old
    // list whole.
    std::vector<PersistentCall> calls;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& c = j[i];
        std::string at = "call " + std::to_string(i) + ": ";
        if (!c.is_object()) return PLONK_FIELD_ERR(at + "expected {\"target\", \"call\"}");
        PersistentCall pc;
        if (!c.contains("target") || !c["target"].is_string())
            return PLONK_FIELD_ERR(at + "'target' must be an object path");
        if (!c.contains("call") || !c["call"].is_string())
            return PLONK_FIELD_ERR(at + "'call' must be \"Type.Operation\"");
        pc.target = c["target"].get<std::string>();
        pc.call = c["call"].get<std::string>();
        // Only the first dot is looked at: "Level", ".Level" and "Menu." are refused.
        auto dot = pc.call.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == pc.call.size())
            return PLONK_FIELD_ERR(at + "'call' must be \"Type.Operation\", got '" + pc.call + "'");
        if (c.contains("arg")) {
            // The argument is kept as text: 7 becomes "7" and true becomes "true", while null
            // counts as no argument.
            const Json& a = c["arg"];
            if (a.is_string())
                pc.arg = a.get<std::string>();
            else if (a.is_number_integer())
                pc.arg = std::to_string(a.get<long long>());
            else if (a.is_number() || a.is_boolean())
                pc.arg = a.dump();
            else if (!a.is_null())
                return PLONK_FIELD_ERR(at + "'arg' must be text or a number");
        }
        if (ctx) pc.object = ctx->ResolvePath(pc.target);
        calls.push_back(std::move(pc));
    }
    v.persistentCalls = std::move(calls);
    return true;
}

Json FieldTraits<ButtonClickedEvent>::Write(const ButtonClickedEvent& v) {
    Json a = Json::array();
    for (const auto& pc : v.persistentCalls) {
        Json c = {{"target", pc.target}, {"call", pc.call}};
        if (!pc.arg.empty()) c["arg"] = pc.arg;
        a.push_back(std::move(c));
    }
    return a;
}

Graphic* Button::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Image>();
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled() || destroyed()) return;
    onClick.Invoke(gameObject());
}

// Being disabled outranks being pressed. The tint is overwritten each time a canvas walk reaches
// the button, so a tint set on this graphic by other code does not last.
void Button::ApplyTint() {
    Graphic* g = graphic();
    if (!g) return;
    if (!interactable)
        g->tint = disabledColor;
    else if (pressed_)
        g->tint = pressedColor;
    else
        g->tint = normalColor;
}

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick);
    t.Field("interactable", &Button::interactable);
    t.Field("targetGraphic", &Button::targetGraphic);
    t.Field("normalColor", &Button::normalColor);
    t.Field("pressedColor", &Button::pressedColor);
    t.Field("disabledColor", &Button::disabledColor);
    t.Method("Click", &Button::Click);
}

PLONK_REGISTER(Button)

}  // namespace eng
