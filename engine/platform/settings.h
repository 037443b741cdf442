// The game's settings: store and web addresses, promoted apps, ad unit
// identifiers, the running version, the ad network's behaviour.
//
// assets/settings.json holds the shipped values; a settings.json in the data
// folder may override any of them. The two are merged key by key (objects
// merge recursively, other values replace); an override of the wrong kind
// (text where the default is a number...) is reported and the default kept.
// A missing or malformed file is reported and changes nothing: the shipped
// values, or the built-in empty ones if the shipped file itself is bad. An
// override that cannot be used (not JSON, not an object, nested deeper than
// engine/storage/json_file.h allows) is also moved aside as
// "settings.json.corrupt-N"; one that is not a regular file or is larger
// than 1 MB is not read at all.
//
// The app calls Load at start-up. Get() loads on first use from the asset
// root's settings.json (engine/core/asset_root.h) and the data folder, so
// tools and tests work without the app.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

class Settings {
  public:
    static void Load(const std::filesystem::path& shippedFile,
                     const std::filesystem::path& overrideFile);
    // Replaces the settings with a value in memory (tests, tools).
    static void Set(nlohmann::json settings);
    // Back to nothing loaded: the next Get loads from the files.
    static void Forget();
    static const nlohmann::json& Get();

    // Typed getters: the default when the key is missing or of another kind.
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static double GetNumber(std::string_view key, double defaultValue = 0);
    static bool GetBool(std::string_view key, bool defaultValue = false);

    static std::string storeUrl() { return GetString("storeUrl"); }
    static std::string privacyUrl() { return GetString("privacyUrl"); }
    static std::string facebookUrl() { return GetString("facebookUrl"); }
    static double version() { return GetNumber("version", 1.0); }
    // The simulated ad network: "headless" and "window" are how it starts
    // ("ready", "none" or "fail"), "loadSeconds" how long a load takes,
    // "videoSeconds" a rewarded video's countdown (engine/platform/ad_network.h).
    static nlohmann::json adNetwork();
    // kind: "banner", "interstitial" or "rewarded".
    static std::string adUnit(std::string_view kind);
    // The promoted apps: a list of {"name", "icon", "url"} by position; how
    // many are shown is "moreAppsCount".
    static nlohmann::json moreApps();
};

}  // namespace eng
