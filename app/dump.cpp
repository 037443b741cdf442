/*
 * Gathers the state of a run into one JSON document, writes it to a file, and finds objects by
 * their path. WriteDump calls BuildDump, which reads the given world and also process-wide state
 * such as preferences, log, platform and focus. FindActiveByPath narrows down what FindByPath
 * returns.
 */
#include "app/dump.h"

#include "engine/assets/dump.h"
#include "engine/audio/audio_system.h"
#include "engine/core/dump_hooks.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/input/controls.h"
#include "engine/platform/platform.h"
#include "engine/platform/remote_config.h"
#include "engine/platform/share.h"
#include "engine/storage/file_io.h"
#include "engine/storage/prefs.h"
#include "engine/text/language.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"

namespace app {
namespace {

using Json = nlohmann::json;

// The last part of an object link as the registry writes it ("Canvas/Popup").
std::string LinkName(const Json& link) {
    // A link that is not a string is shown as its JSON text, so the number 5 becomes "5".
    if (!link.is_string()) return link.dump();
    auto s = link.get<std::string>();
    auto slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

// Until the game registers "panelStack", read the panel stack manager's
// `stack` field through the registry, if there is one.
Json PanelStack(eng::World& world) {
    if (const auto* hook = eng::DumpHooks::Find("panelStack")) return (*hook)();
    Json names = Json::array();
    // Any of these lookups may come back null: no such component, type or field. The result is
    // then an empty array, so readers of the dump still find a list.
    eng::Component* c = world.FindComponent("StackManager");
    const eng::TypeInfo* info = c ? eng::Registry::Get().Find(c->TypeName()) : nullptr;
    const eng::FieldInfo* f = info ? info->FindField("stack") : nullptr;
    if (f) {
        Json stack = f->write(*c);
        if (stack.is_array())
            for (const auto& link : stack)
                if (!link.is_null()) names.push_back(LinkName(link));  // null: destroyed
    }
    return names;
}

}  // namespace

Json BuildDump(eng::World& world) {
    Json j;
    j["scene"] = {{"index", world.activeSceneIndex()},
                  {"name", world.activeSceneName()},
                  {"objects", eng::DumpWorld(world)}};
    j["prefs"] = eng::Prefs::Store().ToJson();
    j["panelStack"] = PanelStack(world);
    j["log"] = eng::Log::Lines();
    auto* audio = world.FindSystem<eng::AudioSystem>();
    j["cues"] = audio ? audio->CuesJson() : Json::array();
    j["frame"] = world.time().frameCount;
    // Made an array up front so that a run without requests shows [] and not null; `remote` starts
    // as an object for the same reason.
    Json urls = Json::array();
    for (const auto& r : eng::Platform::OpenUrlRequests())
        urls.push_back({{"url", r.url}, {"accepted", r.accepted}});
    Json remote = Json::object();
    for (const auto& [key, value] : eng::RemoteConfig::Values()) remote[key] = value;
    j["platform"] = {{"name", eng::Platform::Name()},
                     {"openedUrls", std::move(urls)},
                     {"sharedTexts", eng::Share::SharedTexts()},
                     {"remote", std::move(remote)}};
    eng::Button* focused = eng::FocusSystem::Focused();
    // null when no button has the focus.
    j["focus"] = focused ? Json(focused->gameObject().path()) : Json();
    j["controls"] = {
        {"device", eng::FieldTraits<eng::InputDevice>::Write(eng::Controls::LastDevice())},
        {"rumbles", eng::Controls::RumbleCount()}};
    const eng::LanguageInfo& lang = eng::Language::Current();
    j["language"] = {{"code", lang.code}, {"name", lang.name}, {"rtl", lang.rtl}};
    // PanelStack has already asked the "panelStack" hook. The others come last, so a hook named
    // like a section above replaces that section.
    for (const auto& [key, fn] : eng::DumpHooks::All())
        if (key != "panelStack") j[key] = fn();
    return j;
}

bool WriteDump(eng::World& world, const std::string& file, std::string* error) {
    // The document is built and turned into text before the write begins, so an exception in
    // either step leaves an existing file as it was.
    return eng::WriteFileAtomic(file, BuildDump(world).dump(2) + "\n", error);
}

std::vector<eng::Object*> FindByPath(eng::World& world, std::string_view path) {
    std::vector<eng::Object*> out;
    // Without this, every path would pass the ends_with test below.
    if (path.empty()) return out;
    for (auto* o : world.AllObjects()) {
        std::string full = o->path();
        // The character before the match must be '/': "Popup" finds "Canvas/Popup" (12 - 5 - 1 =
        // 6, the slash) but not "BigPopup". The strict size test keeps that index from wrapping
        // below zero.
        if (full == path || (full.size() > path.size() && full.ends_with(path) &&
                             full[full.size() - path.size() - 1] == '/'))
            out.push_back(o);
    }
    return out;
}

eng::Object* FindActiveByPath(eng::World& world, std::string_view path) {
    eng::Object* best = nullptr;
    // The highest serial wins, whatever the order of the list; null when no match is active.
    for (auto* o : FindByPath(world, path))
        if (o->activeInHierarchy() && (!best || o->serial() > best->serial())) best = o;
    return best;
}

}  // namespace app
