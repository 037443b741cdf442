// Extra sections of --dump that the game fills. The game registers a
// contributor once (a static initialiser in its .cpp); the dump calls it at
// write time, on the main thread, with the world still alive.
//
//   static const bool reg = eng::DumpHooks::Register("panelStack", [] {
//       return eng::Json(StackManager::PanelNames());
//   });
//
// Header-only, in the engine, so the game registers without knowing the app.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::json;

class DumpHooks {
  public:
    using Contributor = std::function<Json()>;

    // A later registration under the same key replaces the earlier one.
    static bool Register(const std::string& key, Contributor fn) {
        Map()[key] = std::move(fn);
        return true;
    }
    static void Unregister(const std::string& key) { Map().erase(key); }
    static const Contributor* Find(const std::string& key) {
        auto it = Map().find(key);
        return it == Map().end() ? nullptr : &it->second;
    }
    static const std::map<std::string, Contributor>& All() { return Map(); }

  private:
    static std::map<std::string, Contributor>& Map() {
        static std::map<std::string, Contributor> m;
        return m;
    }
};

}  // namespace eng
