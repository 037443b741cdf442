/*
 * Holds numbers by key for the game to read and raises an event when new ones arrive.
 * RemoteConfigSystem triggers Deliver once the world has counted a frame; in the desktop form that
 * adds the numbers from remote.json beneath the published ones. Publish stores a value at once but
 * leaves the announcement to Deliver if that has not run yet.
 */
#include "engine/platform/remote_config.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/platform.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"
#include "engine/storage/json_file.h"

namespace eng {
namespace {

struct State {
    std::map<std::string, float, std::less<>> values;
    // Kept apart from `values` so that Deliver can tell which keys the file must not replace.
    std::map<std::string, float, std::less<>> published;
    Event<> updated;
    bool delivered = false;
};

}  // namespace

struct store::RemoteConfig : State {};
store::RemoteConfig& Services::remoteConfig() {
    return Made(own_.remoteConfig);
}

namespace {
State& S() {
    return Services::Current().remoteConfig();
}

std::string Describe(const std::map<std::string, float, std::less<>>& values) {
    std::string out;
    for (const auto& [k, v] : values) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", static_cast<double>(v));
        out += (out.empty() ? "" : ", ") + k + "=" + number;
    }
    return out.empty() ? "none" : out;
}

// Call it after the values are stored: handlers may read them straight away through GetFloat.
void Announce() {
    Log::Write("Remote values arrived: " + Describe(S().values));
    S().updated.Raise();
}

// remote.json's numbers into `out`; false when there is no usable file. A
// file that cannot be used is moved aside (remote.json.corrupt-N), as a bad
// settings file is, and every key is quoted safely in messages.
bool ReadRemoteFile(std::map<std::string, float, std::less<>>& out) {
    const std::filesystem::path file = DataFolder::path() / "remote.json";
    JsonRead r = ReadJsonFile(file);
    if (r.status == JsonRead::Status::Missing) return false;
    // Here the file stays where it is; only one with unusable content is moved aside below.
    if (r.status == JsonRead::Status::Unreadable) {
        Log::Warn("REMOTE", r.why);
        return false;
    }
    if (r.status == JsonRead::Status::Unusable || !r.doc.is_object()) {
        std::filesystem::path aside = KeepAside(file);
        Log::Warn(
            "REMOTE",
            (r.status == JsonRead::Status::Unusable ? r.why + "; " : file.string() + ": ") +
                "expected an object of numbers, {\"Version\": 1.0}" +
                (aside.empty() ? "; could not move it aside" : "; kept as " + aside.string()));
        return false;
    }
    for (const auto& [key, v] : r.doc.items()) {
        // Anything that is not a number becomes NAN, so one test rejects it along with infinities.
        // The limit lies just under the largest float, since converting a double beyond that range
        // is undefined.
        double d = v.is_number() ? v.get<double>() : NAN;
        if (!std::isfinite(d) || std::fabs(d) > 3.4e38) {
            Log::Warn("REMOTE",
                      file.string() + ": key '" + Log::Quote(key) + "': not a number; skipped");
            continue;
        }
        out[key] = static_cast<float>(d);
    }
    // True even if the object was empty or all its keys were skipped, so Deliver still announces.
    return true;
}

}  // namespace

float RemoteConfig::GetFloat(std::string_view key, float defaultValue) {
    auto it = S().values.find(key);
    return it == S().values.end() ? defaultValue : it->second;
}

const std::map<std::string, float, std::less<>>& RemoteConfig::Values() {
    return S().values;
}

Event<>& RemoteConfig::Updated() {
    return S().updated;
}

// GetFloat sees the value immediately, even while the announcement is still waiting.
void RemoteConfig::Publish(const std::string& key, float value) {
    S().published[key] = value;
    S().values[key] = value;
    if (S().delivered) Announce();
}

void RemoteConfig::Deliver() {
    State& s = S();
    if (s.delivered) return;
    // Set before the announcement, so a handler that calls Deliver again returns at once instead
    // of recursing.
    s.delivered = true;
    bool fresh = !s.published.empty();
    if (Platform::form() == Platform::Form::Desktop) {
        std::map<std::string, float, std::less<>> fromFile;
        if (ReadRemoteFile(fromFile)) {
            fresh = true;
            // With Version=2 published and a file holding Version 1.01 and Bonus 3, Version stays
            // 2 and Bonus is added.
            for (const auto& [k, v] : fromFile)
                if (!s.published.contains(k)) s.values[k] = v;
        }
    }
    if (fresh) Announce();
}

bool RemoteConfig::delivered() {
    return S().delivered;
}

void RemoteConfig::Reset() {
    // Clears `delivered` too, so the next Deliver runs in full again.
    S() = State{};
}

void RemoteConfigSystem::BeginFrame() {
    if (world_->time().frameCount >= 1 && !RemoteConfig::delivered()) RemoteConfig::Deliver();
}

}  // namespace eng
