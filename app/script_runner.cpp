/*
 * Carries out parsed script commands one by one against a live world. Run switches on the
 * command's kind: simple ones go straight to the engine's input, clock, ad and platform calls,
 * while the rest go to a method that looks up its target, acts or compares, and reports through
 * Fail. A command that fails writes one line to the error stream and comes back with ok false, so
 * the caller decides whether to stop. Nothing here advances the world: Step.frames says how far
 * the caller should run it before the next command. Checks read component fields through the
 * registry as JSON and share Compare.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dump.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/screen.h"
#include "engine/input/controls.h"
#include "engine/input/input.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/clock.h"
#include "engine/platform/platform.h"
#include "engine/platform/remote_config.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/storage/file_io.h"
#include "engine/storage/prefs.h"
#include "engine/text/language.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "engine/ui/ui_system.h"

namespace app {
namespace {

using Json = nlohmann::json;

constexpr float kReferenceWidth = eng::Screen::kReferenceWidth,
                kReferenceHeight = eng::Screen::kReferenceHeight;

// The tolerance is 1e-4 absolute while both magnitudes are at most 1, and relative to the larger
// one beyond that: 1000 and 1000.05 count as equal (limit about 0.1), 1 and 1.05 do not.
bool NearlyEqual(double a, double b) {
    return std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Quotes set a string apart from a number in messages: the string 3 shows as '3', the number as 3.
std::string Shown(const Json& j) {
    return j.is_string() ? "'" + j.get<std::string>() + "'" : j.dump();
}

// Script points are pixels of the 1280x720 reference; the screen canvas
// scales it uniformly and centres it in the target below the top inset (an
// ad banner's band), and so do we.
eng::Vec2 ReferenceToTarget(eng::Vec2 p) {
    // For a 1600x820 target with a top inset of 100, the free area is 1600x720, the scale is
    // min(1.25, 1) = 1, and the spare 320 pixels of width are split evenly, so reference point (0,
    // 0) lands at (160, 100).
    float w = static_cast<float>(eng::Screen::width());
    float top = eng::Screen::topInset();
    float h = static_cast<float>(eng::Screen::height()) - top;
    float scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
    return {(w - kReferenceWidth * scale) / 2 + p.x * scale,
            top + (h - kReferenceHeight * scale) / 2 + p.y * scale};
}

}  // namespace

bool IsSetupCommand(const Command& c) {
    using K = Command::Kind;
    // The branches of Run for these kinds go through static calls and leave world_ alone, so they
    // can run before a scene has objects. A kind that looks something up in the world does not
    // belong here.
    return c.kind == K::Pref || c.kind == K::Clock || c.kind == K::Ads || c.kind == K::Video ||
           c.kind == K::Remote;
}

bool ClickButton(eng::Object& o, std::string& why) {
    auto* button = eng::FindInParents<eng::Button>(o);
    if (!button) {
        why = "no button at or above " + o.path();
        return false;
    }
    // Only a warning: the command still succeeds, so a script that depends on the button's effect
    // must check for it with an expect.
    if (!button->interactable)
        eng::Log::Warn("SCRIPT", "click " + o.path() + ": the button is not interactable");
    button->Click();
    return true;
}

bool Compare(const Json& found, CompareOp op, const ScriptValue& v, std::string& why) {
    int order = 0;  // found <=> value, for numbers
    bool equal = false;
    // The kind of the expected value is looked at first: a number demands a number, whereas quoted
    // text can match other types through their JSON text, so "3" in quotes equals a found number
    // 3.
    if (v.kind == ScriptValue::Kind::Number) {
        if (!found.is_number()) {
            why = "found " + Shown(found) + ", not a number";
            return false;
        }
        double f = found.get<double>();
        equal = NearlyEqual(f, v.number);
        // Order is derived from the tolerant equality, so the six operators agree with each other:
        // 0.50001 against 0.5 is equal, hence Le and Ge hold while Lt and Gt do not.
        order = equal ? 0 : (f < v.number ? -1 : 1);
    } else if (found.is_boolean() && v.kind == ScriptValue::Kind::Word &&
               (v.text == "true" || v.text == "false")) {
        equal = found.get<bool>() == (v.text == "true");
    } else if (found.is_string()) {
        equal = found.get<std::string>() == v.text;
    } else {
        // Lists and the like compare by their JSON text: [1,2,0].
        equal = found.dump() == v.text;
    }
    switch (op) {
        case CompareOp::Eq:
            return equal;
        case CompareOp::Ne:
            return !equal;
        case CompareOp::Lt:
            return order < 0;
        case CompareOp::Gt:
            return order > 0;
        case CompareOp::Le:
            return order <= 0;
        case CompareOp::Ge:
            return order >= 0;
    }
    // Reached only if op holds a value outside the six enumerators.
    return false;
}

// A component that is destroyed, unregistered, without the field, or whose field is not a string
// is passed over and the search goes on. An empty label gives an empty string, which callers must
// keep apart from nullopt, meaning no label at all.
std::optional<std::string> LabelText(const eng::Object& o) {
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        const auto* info = eng::Registry::Get().Find(c->TypeName());
        const auto* f = info ? info->FindField("text") : nullptr;
        if (!f) continue;
        Json t = f->write(*c);
        if (t.is_string()) return t.get<std::string>();
    }
    return std::nullopt;
}

// ------------------------------------------------------------------ runner

ScriptRunner::ScriptRunner(eng::World& world, const Script& script, std::ostream& err)
    : world_(world), script_(script), err_(err) {}

ScriptRunner::Step ScriptRunner::Run(const Command& c) {
    using K = Command::Kind;
    Step step;
    switch (c.kind) {
        case K::Wait:
            // Rounded to the nearest frame, so a quotient just under a whole number does not lose
            // one: 0.5 s gives 30 frames, 0.01 s (0.6 of a frame) gives 1, and 0.005 s gives 0.
            step.frames = std::llround(c.seconds / kFixedFrameTime);
            break;
        case K::Frames:
            step.frames = c.count;
            break;
        case K::Press:
            // The position is set before the button goes down, so the press starts at the new
            // point and not where the pointer was last.
            eng::Input::SetPointerPosition(ReferenceToTarget(c.point));
            eng::Input::SetPointerDown(true);
            break;
        case K::Move:
            eng::Input::SetPointerPosition(ReferenceToTarget(c.point));
            break;
        case K::Release:
            eng::Input::SetPointerDown(false);
            break;
        case K::WPress:
        case K::WMove: {
            eng::Vec2 p;
            // Without a camera the command fails before any input is changed, so no press is left
            // behind at a stale position.
            step.ok = WorldToTarget(c, p);
            if (!step.ok) break;
            eng::Input::SetPointerPosition(p);
            if (c.kind == K::WPress) eng::Input::SetPointerDown(true);
            break;
        }
        case K::Back:
            eng::Input::PressBack();
            break;
        case K::Hide:
            // The pointer is let go first so that no press stays held while the game is hidden.
            // Show does not press it again; a script that wants to go on dragging needs a new
            // press.
            eng::Input::SetPointerDown(false);
            eng::Platform::SetHidden(true);
            break;
        case K::Show:
            eng::Platform::SetHidden(false);
            break;
        case K::Click:
            step.ok = Click(c, step);
            break;
        case K::Call:
            step.ok = Call(c);
            break;
        case K::Clock:
            eng::Clock::Set(c.clock);
            break;
        case K::Pref:
            step.ok = Pref(c);
            break;
        case K::Ads: {
            // The result of ParseFill is not looked at; starting from None gives SetFill a defined
            // value even if nothing is written to fill.
            auto fill = eng::ads::AdNetwork::Fill::None;
            eng::ads::AdNetwork::ParseFill(c.word, fill);
            eng::ads::AdNetwork::SetFill(fill);
            break;
        }
        case K::Video:
            eng::ads::AdNetwork::SetNextVideoEnd(c.word == "watch"
                                                     ? eng::ads::AdNetwork::VideoEnd::Watch
                                                     : eng::ads::AdNetwork::VideoEnd::Skip);
            break;
        case K::Remote:
            eng::RemoteConfig::Publish(c.key, static_cast<float>(c.value.number));
            break;
        case K::ExpectField:
            step.ok = ExpectField(c);
            break;
        case K::ExpectObject:
            step.ok = ExpectObject(c);
            break;
        case K::ExpectText:
            step.ok = ExpectText(c);
            break;
        case K::ExpectPref:
            step.ok = ExpectPref(c);
            break;
        case K::ExpectLog:
            // Fail returns false, so this form sets ok and writes the message only when the left
            // side is false. Other branches use the same pattern.
            step.ok = eng::Log::Contains(c.value.text) ||
                      Fail(c, "no log line contains \"" + c.value.text + "\"");
            break;
        case K::Screenshot:
            step.ok = Screenshot(c);
            break;
        case K::Lang:
            step.ok = eng::Language::Set(c.word) ||
                      Fail(c, "no language '" + c.word + "' (locale/languages.json, or qps)");
            break;
        case K::DrawMap:
            step.ok = DrawMap(c);
            break;
        case K::Resize:
            if (auto* draw = eng::DrawSystem::Of(world_)) {
                draw->renderer().Resize(static_cast<int>(c.point.x), static_cast<int>(c.point.y));
                step.ok = true;
            } else {
                step.ok = Fail(c, "nothing is drawn in this world");
            }
            break;
        case K::PadButton:
            eng::Controls::SetButton(static_cast<SDL_GameControllerButton>(c.count),
                                     c.word == "down");
            break;
        case K::PadAxis:
            eng::Controls::SetAxis(static_cast<SDL_GameControllerAxis>(c.count),
                                   static_cast<float>(c.value.number));
            break;
        case K::Key:
            eng::Controls::SetKey(static_cast<SDL_Keycode>(c.count), c.word == "down");
            break;
        case K::ExpectFocus:
            step.ok = ExpectFocus(c);
            break;
        case K::Dump: {
            std::string why;
            step.ok = WriteDump(world_, c.path, &why) || Fail(c, "cannot write the dump: " + why);
            break;
        }
    }
    // Keeps one rule for callers whichever branch failed: a failed step asks for no frames.
    if (!step.ok) step.frames = 0;
    return step;
}

// Returns false so that callers can report and leave in one statement. A line reads like
// "script.txt:7: click Menu/Play: no object matches the path".
bool ScriptRunner::Fail(const Command& c, const std::string& what) {
    err_ << Where(script_, c) << ": " << c.source << ": " << what << "\n";
    return false;
}

// Takes the world point at z = 0. The camera's result is used as target pixels directly, without
// ReferenceToTarget, and out is left untouched on failure.
bool ScriptRunner::WorldToTarget(const Command& c, eng::Vec2& out) {
    auto* cam = eng::Camera::main();
    if (!cam) return Fail(c, "no main camera to place a world point");
    out = cam->WorldToScreenPoint({c.point.x, c.point.y, 0}).xy();
    return true;
}

bool ScriptRunner::Click(const Command& c, Step& step) {
    eng::Object* o = FindActiveByPath(world_, c.path);
    if (!o) {
        // The second lookup only serves the message, telling a path that matches inactive objects
        // from one that matches nothing.
        bool inactive = !FindByPath(world_, c.path).empty();
        return Fail(c, inactive ? "the object is inactive" : "no object matches the path");
    }
    std::string why;
    if (!ClickButton(*o, why)) return Fail(c, why + " (at " + o->path() + ")");
    // One frame runs before the next command, so that command sees the world after an update that
    // follows the click.
    step.frames = 1;
    return true;
}

// The type, the method and the argument are checked before a live component is sought, so a
// misspelt name is reported as such even when the scene holds no such component.
bool ScriptRunner::Call(const Command& c) {
    eng::ResolvedCall bound = eng::ResolveCall(c.type, c.member);
    if (!bound.info) return Fail(c, bound.why);
    const eng::MethodInfo* m = bound.method;
    if (!m) {
        std::string names;
        for (const auto& mm : bound.info->methods) names += (names.empty() ? "" : ", ") + mm.name;
        return Fail(c, bound.why + " (it has: " + (names.empty() ? "none" : names) + ")");
    }
    if (m->takesArgument && !c.hasArg)
        return Fail(c, c.type + "." + c.member + " needs an argument");
    if (!m->takesArgument && c.hasArg)
        return Fail(c, c.type + "." + c.member + " takes no argument");
    eng::Component* comp = world_.FindComponent(c.type);
    if (!comp) return Fail(c, "no live " + c.type + " in the scene");
    std::string why;
    if (!m->call(*comp, c.arg, why)) return Fail(c, why);
    return true;
}

bool ScriptRunner::Pref(const Command& c) {
    if (c.value.kind == ScriptValue::Kind::Text) {
        eng::Prefs::SetString(c.key, c.value.text);
        return true;
    }
    // Anything but quoted text is taken from value.number. The range is tested on the 64-bit
    // value, before the cast to int could change it: 3000000000 is refused, being above
    // 2147483647.
    long long v = std::llround(c.value.number);
    if (v < INT32_MIN || v > INT32_MAX) return Fail(c, "the number does not fit a preference");
    eng::Prefs::SetInt(c.key, static_cast<int>(v));
    return true;
}

bool ScriptRunner::Screenshot(const Command& c) {
    auto* draw = eng::DrawSystem::Of(world_);
    if (!draw) return Fail(c, "nothing is drawn in this world");
    if (draw->LatestFrame().SavePng(c.path)) return true;
    return Fail(c, "cannot write the screenshot " + c.path);
}

// Writes three files from one base path: .png, .bare.png and .json. The steps are not undone on
// failure, so an error midway leaves the files already written.
bool ScriptRunner::DrawMap(const Command& c) {
    auto* draw = eng::DrawSystem::Of(world_);
    if (!draw) return Fail(c, "nothing is drawn in this world");
    // The list from this call is the one that goes into the JSON. Each picture must be saved
    // before the next Map call, because SavePng takes what the renderer holds at that moment.
    const std::vector<eng::DrawSystem::Drawn> map = draw->Map(true);
    if (!draw->renderer().SavePng(c.path + ".png"))
        return Fail(c, "cannot write " + c.path + ".png");
    draw->Map(false);
    if (!draw->renderer().SavePng(c.path + ".bare.png"))
        return Fail(c, "cannot write " + c.path + ".bare.png");
    nlohmann::json items = nlohmann::json::array();
    for (const auto& d : map) {
        nlohmann::json item = {
            {"path", d.path}, {"type", d.type}, {"rect", {d.rect.x, d.rect.y, d.rect.w, d.rect.h}}};
        // Only entries of type Text carry the text and pixels keys, so a reader of the JSON must
        // not expect them elsewhere.
        if (d.type == "Text") {
            item["text"] = d.text;
            item["pixels"] = d.pixels;
        }
        items.push_back(std::move(item));
    }
    nlohmann::json doc = {{"width", draw->renderer().width()},
                          {"height", draw->renderer().height()},
                          {"drawn", std::move(items)}};
    std::string error;
    if (!eng::WriteFileAtomic(c.path + ".json", doc.dump(1), &error))
        return Fail(c, "cannot write " + c.path + ".json: " + error);
    return true;
}

bool ScriptRunner::ExpectField(const Command& c) {
    const auto* info = eng::Registry::Get().Find(c.type);
    if (!info) return Fail(c, "no component type '" + c.type + "'");
    const auto* f = info->FindField(c.member);
    if (!f) return Fail(c, c.type + " has no field '" + c.member + "'");
    eng::Component* comp = world_.FindComponent(c.type);
    if (!comp) return Fail(c, "no live " + c.type + " in the scene");
    Json found = f->write(*comp);
    std::string why;
    if (Compare(found, c.op, c.value, why)) return true;
    // Compare fills why only when the types cannot be compared, and that reason already names the
    // found value; a plain mismatch leaves it empty and gets its message here.
    return Fail(c, why.empty() ? "found " + Shown(found) : why);
}

bool ScriptRunner::ExpectObject(const Command& c) {
    auto matches = FindByPath(world_, c.path);
    bool active = FindActiveByPath(world_, c.path) != nullptr;
    // One active match is enough for "active"; "inactive" means that there are matches but none is
    // active. With two matches, one of them active, expecting "inactive" fails.
    std::string state = matches.empty() ? "missing" : active ? "active" : "inactive";
    if (state == c.word) return true;
    return Fail(c, "found it " + state);
}

bool ScriptRunner::ExpectFocus(const Command& c) {
    eng::Button* b = eng::FocusSystem::Focused();
    // The message dereferences b only after !b has proved false, so the order of the two operands
    // matters.
    if (c.word == "none") return !b || Fail(c, "the focus is on " + b->gameObject().path());
    if (!b) return Fail(c, "nothing has the focus");
    // Compares object identity against each match, so a path shared by several objects passes if
    // any of them holds the focus.
    for (eng::Object* o : FindByPath(world_, c.path))
        if (o == &b->gameObject()) return true;
    return Fail(c, "the focus is on " + b->gameObject().path());
}

bool ScriptRunner::ExpectText(const Command& c) {
    eng::Object* o = FindActiveByPath(world_, c.path);
    if (!o) {
        auto all = FindByPath(world_, c.path);
        if (all.empty()) return Fail(c, "no object matches the path");
        // Unlike Click, this falls back to the last inactive match, so the label of a hidden
        // object can be checked too.
        o = all.back();
    }
    auto text = LabelText(*o);
    if (!text) return Fail(c, "the object at " + o->path() + " has no text label");
    bool equal = *text == c.value.text;
    // Any operator but Eq is treated as "differs": for Ne with different texts, equal is false and
    // so is the right side, and the check passes.
    if (equal == (c.op == CompareOp::Eq)) return true;
    return Fail(c, "found \"" + *text + "\"");
}

bool ScriptRunner::ExpectPref(const Command& c) {
    Json all = eng::Prefs::Store().ToJson();
    // A missing key fails whatever the operator, Ne included. The test must come before
    // all[c.key], which on a non-const JSON object would insert a null for an absent key.
    if (!all.contains(c.key)) return Fail(c, "no preference '" + c.key + "'");
    std::string why;
    if (Compare(all[c.key], c.op, c.value, why)) return true;
    return Fail(c, why.empty() ? "found " + Shown(all[c.key]) : why);
}

}  // namespace app
