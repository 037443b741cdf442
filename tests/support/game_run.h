// Whole headless runs of the shipped game for behaviour tests, and readers
// for the dumps they write. A script presses, drags and clicks the way a
// player would; "dump @name" in it writes a dump that Dump("name") reads
// afterwards, and the dump at exit is Dump("end").
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace game_run {

namespace fs = std::filesystem;
using Json = nlohmann::json;

inline const std::string kAssets = std::string(PLONK_SOURCE_DIR) + "/assets";

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- reading dumps ----

inline void Collect(const Json& objects, const std::string& prefix,
                    std::vector<std::pair<std::string, const Json*>>& out) {
    for (const Json& o : objects) {
        std::string path = prefix + o["name"].get<std::string>();
        out.emplace_back(path, &o);
        Collect(o["children"], path + "/", out);
    }
}

inline std::vector<std::pair<std::string, const Json*>> AllObjects(const Json& dump) {
    std::vector<std::pair<std::string, const Json*>> out;
    Collect(dump["scene"]["objects"], "", out);
    return out;
}

// The first object whose path from its root is `path` or ends with "/path".
inline const Json* Obj(const Json& dump, std::string_view path) {
    for (const auto& [p, o] : AllObjects(dump)) {
        if (p == path) return o;
        if (p.size() > path.size() && p.ends_with(path) && p[p.size() - path.size() - 1] == '/')
            return o;
    }
    return nullptr;
}

inline const Json* Comp(const Json* obj, std::string_view type) {
    if (!obj) return nullptr;
    for (const Json& c : (*obj)["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

// The live component of a type: the first one in the dump.
inline const Json& Component(const Json& dump, std::string_view type) {
    static const Json kNone = Json::object();
    for (const auto& [p, o] : AllObjects(dump))
        if (const Json* c = Comp(o, type)) return *c;
    ADD_FAILURE() << "no " << type << " in the dump at frame " << dump["frame"];
    return kNone;
}

inline int CountWith(const Json& dump, std::string_view type) {
    int n = 0;
    for (const auto& [p, o] : AllObjects(dump))
        if (Comp(o, type)) ++n;
    return n;
}

inline bool Active(const Json* obj) {
    return obj && (*obj)["activeInHierarchy"].get<bool>();
}

inline std::vector<const Json*> Cues(const Json& dump, std::string_view clip) {
    std::vector<const Json*> out;
    for (const Json& c : dump["cues"])
        if (c["clip"] == clip) out.push_back(&c);
    return out;
}

inline bool Logged(const Json& dump, std::string_view text) {
    for (const Json& line : dump["log"])
        if (line.get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

inline std::vector<std::string> Stack(const Json& dump) {
    return dump["panelStack"].get<std::vector<std::string>>();
}

// The names of an object's children, in order.
inline std::vector<std::string> ChildNames(const Json* obj) {
    std::vector<std::string> out;
    if (obj)
        for (const Json& c : (*obj)["children"]) out.push_back(c["name"]);
    return out;
}

inline float X(const Json* obj) {
    return obj ? (*obj)["position"][0].get<float>() : NAN;
}

// ---- running the game ----

// One headless run of the game in its own data folder. In the script,
// "dump @name" writes a dump that Dump("name") reads afterwards; the dump at
// exit is Dump("end").
class GameRun {
  public:
    GameRun() = default;
    explicit GameRun(std::string startScene) : scene(std::move(startScene)) {}

    std::string assets = kAssets;
    std::string scene = "1";
    std::string platform = "linux";  // "android": the recording services
    std::optional<std::uint64_t> seed;
    fs::path logFile;  // where the run's log file goes; empty: none
    // SDL's event queue as input too, and a hook before every frame (tests
    // with SDL's virtual game controllers).
    bool sdlEvents = false;
    std::function<void(unsigned long long)> beforeFrame;
    bool reduceMotion = false;  // --reduce-motion
    std::string lang;           // --lang
    bool timeToSpare = false;   // --time-to-spare

    fs::path data() const { return dir_.path() / "data"; }
    fs::path folder() const { return dir_.path(); }
    fs::path progressFile() const { return data() / "LevelProgress.xml"; }

    int Play(std::string script) {
        fs::create_directories(data());
        for (std::size_t at; (at = script.find("@")) != std::string::npos;) {
            std::size_t end = script.find_first_of(" \n", at);
            std::string name = script.substr(at + 1, end - at - 1);
            script.replace(at, end - at, (dir_.path() / (name + ".json")).string());
        }
        std::ofstream(dir_.path() / "script.txt") << script;
        app::Options o;
        o.headless = true;
        o.dataDir = data().string();
        o.scene = scene;
        o.seed = seed;
        o.platform = platform;
        o.reduceMotion = reduceMotion;
        o.lang = lang;
        o.timeToSpare = timeToSpare;
        o.script = (dir_.path() / "script.txt").string();
        o.dump = (dir_.path() / "end.json").string();
        app::RunEnvironment env;
        env.assetDir = assets;
        env.logFile = logFile.string();
        env.err = &err_;
        env.sdlEvents = sdlEvents;
        env.beforeFrame = beforeFrame;
        eng::Log::SetEcho(false);
        int status = app::Run(o, env);
        eng::Log::SetEcho(true);
        return status;
    }
    std::string errors() const { return err_.str(); }

    const Json& Dump(const std::string& name) {
        auto& slot = dumps_[name];
        if (slot.is_null()) {
            fs::path p = dir_.path() / (name + ".json");
            EXPECT_TRUE(fs::exists(p)) << "no dump " << name;
            slot = fs::exists(p) ? Json::parse(ReadAll(p)) : Json::object();
        }
        return slot;
    }

  private:
    TempFolder dir_;
    std::ostringstream err_;
    std::map<std::string, Json> dumps_;
};

}  // namespace game_run
