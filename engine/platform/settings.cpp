/*
 * Builds one JSON object of settings from three layers and answers typed lookups on it. Load
 * starts from built-in defaults and merges first the shipped file, then the override file, so the
 * later layer wins key by key. The result is held by the current Services; Get loads it on first
 * use, and the typed getters all go through Get. Set replaces the object without merging, and
 * Forget drops it so that the next Get loads again.
 */
#include "engine/platform/settings.h"

#include <cstdlib>
#include <optional>

#include "engine/core/asset_root.h"
#include "engine/core/install_dir.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"
#include "engine/storage/json_file.h"

namespace eng {
namespace {

using nlohmann::json;

// These values also fix the kind of each key: Merge refuses a file's value of another kind, such
// as a string for "version".
json BuiltIn() {
    return {
        {"storeUrl", ""},
        {"privacyUrl", ""},
        {"facebookUrl", ""},
        {"version", 1.0},
        {"adUnits", {{"banner", ""}, {"interstitial", ""}, {"rewarded", ""}}},
        {"adNetwork",
         {{"headless", "none"}, {"window", "ready"}, {"loadSeconds", 1.5}, {"videoSeconds", 5}}},
        {"moreApps", json::array()},
        {"moreAppsCount", 1}};
}

}  // namespace

struct store::Settings {
    // Empty means not loaded yet, which differs from a loaded object without keys.
    std::optional<nlohmann::json> chosen;
};
store::Settings& Services::settings() {
    return Made(own_.settings);
}

namespace {
std::optional<json>& Current() {
    return Services::Current().settings().chosen;
}

// Reads a settings file; nullopt when it is missing (quietly, if
// `quietIfMissing`) or cannot be used (always reported). The player's own
// file (`keepAside`) is moved out of the way when it cannot be used, as an
// unreadable save is, so that the next start does not meet it again.
std::optional<json> ReadObject(const std::filesystem::path& path, bool quietIfMissing,
                               bool keepAside) {
    JsonRead r = ReadJsonFile(path);
    if (r.status == JsonRead::Status::Missing) {
        if (!quietIfMissing) Log::Warn("SETTINGS", path.string() + ": missing, using defaults");
        return std::nullopt;
    }
    // Not moved aside, even with `keepAside`.
    if (r.status == JsonRead::Status::Unreadable) {
        Log::Warn("SETTINGS", r.why + ", using defaults");
        return std::nullopt;
    }
    // A file such as [1, 2] parses but has no keys to merge, so it joins the unusable case below
    // and is reported and moved aside the same way.
    if (r.status == JsonRead::Status::Ok && !r.doc.is_object()) {
        r.status = JsonRead::Status::Unusable;
        r.why = path.string() + ": root is not an object";
    }
    if (r.status == JsonRead::Status::Unusable) {
        std::string kept;
        if (keepAside) {
            std::filesystem::path aside = KeepAside(path);
            kept = aside.empty() ? "; could not move it aside" : "; kept as " + aside.string();
        }
        Log::Warn("SETTINGS", r.why + kept + ", using defaults");
        return std::nullopt;
    }
    return std::move(r.doc);
}

// The JSON library has separate types for integers and floating-point numbers. Treating them as
// one kind lets a file's 2 replace the default 1.0, or 7.5 replace 5.
bool SameKind(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return true;
    return a.type() == b.type();
}

// Objects merge key by key, while arrays and plain values are replaced whole. A file with only
// {"adUnits": {"banner": "x"}} leaves "interstitial" and "rewarded" as they were. `prefix` builds
// the dotted name for messages, here "adUnits.banner".
void Merge(json& into, const json& from, const std::string& file, const std::string& prefix) {
    for (auto& [key, v] : from.items()) {
        const std::string name = prefix + key;
        auto it = into.find(key);
        // A key not seen before is taken as it is, whatever its kind, and then sets the kind for
        // the next file merged.
        if (it == into.end() || it->is_null()) {
            into[key] = v;
        } else if (it->is_object() && v.is_object()) {
            Merge(*it, v, file, name + ".");
        } else if (!SameKind(*it, v)) {
            Log::Warn("SETTINGS", file + ": key '" + Log::Quote(name) + "': expected a " +
                                      it->type_name() + ", got a " + v.type_name() +
                                      "; kept the default");
        } else {
            *it = v;
        }
    }
}

std::filesystem::path DefaultShippedFile() {
    return AssetRoot() / "settings.json";
}

}  // namespace

void Settings::Load(const std::filesystem::path& shippedFile,
                    const std::filesystem::path& overrideFile) {
    json s = BuiltIn();
    if (auto shipped = ReadObject(shippedFile, /*quietIfMissing=*/false, /*keepAside=*/false))
        Merge(s, *shipped, shippedFile.string(), "");
    if (!overrideFile.empty())
        if (auto local = ReadObject(overrideFile, /*quietIfMissing=*/true, /*keepAside=*/true))
            Merge(s, *local, overrideFile.string(), "");
    // Reached even when both files fail, so a value is present after Load; Get relies on this when
    // it dereferences the optional.
    Current() = std::move(s);
}

void Settings::Forget() {
    Current().reset();
}

void Settings::Set(nlohmann::json settings) {
    // The built-in defaults are not added, so a key left out here falls back to the default passed
    // to the getter.
    Current() = std::move(settings);
}

// Don't keep the reference across other calls: Forget destroys the object behind it, and Load and
// Set overwrite it.
const nlohmann::json& Settings::Get() {
    if (!Current()) Load(DefaultShippedFile(), DataFolder::path() / "settings.json");
    return *Current();
}

// A value of the wrong kind counts as missing: the caller gets its default, without a warning.
// GetNumber and GetBool do the same.
std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    const auto& s = Get();
    auto it = s.find(key);
    if (it != s.end() && it->is_string()) return it->get<std::string>();
    return std::string(defaultValue);
}

double Settings::GetNumber(std::string_view key, double defaultValue) {
    const auto& s = Get();
    auto it = s.find(key);
    if (it != s.end() && it->is_number()) return it->get<double>();
    return defaultValue;
}

bool Settings::GetBool(std::string_view key, bool defaultValue) {
    const auto& s = Get();
    auto it = s.find(key);
    if (it != s.end() && it->is_boolean()) return it->get<bool>();
    return defaultValue;
}

// Gives an empty string when the table is missing, the kind is unknown or its value is not a
// string.
std::string Settings::adUnit(std::string_view kind) {
    const auto& s = Get();
    auto units = s.find("adUnits");
    if (units == s.end() || !units->is_object()) return {};
    auto it = units->find(kind);
    return it != units->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Returns a copy, and an empty object when there is no usable entry, so callers can look up keys
// without checking first.
nlohmann::json Settings::adNetwork() {
    const auto& s = Get();
    auto it = s.find("adNetwork");
    return it != s.end() && it->is_object() ? *it : json::object();
}

// An entry that is not an array reads as an empty list, so callers can loop over the result
// directly.
nlohmann::json Settings::moreApps() {
    const auto& s = Get();
    auto it = s.find("moreApps");
    return it != s.end() && it->is_array() ? *it : json::array();
}

}  // namespace eng
