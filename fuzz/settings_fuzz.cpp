// The readers of the data folder's settings.json and remote.json, on the
// same bytes as both files: the settings reader with its key-by-key merge
// over the shipped settings, and the remote values' reader.
//
// Properties beyond not crashing (a file nested tens of thousands deep once
// exhausted the stack in the merge):
// - a file that cannot be used (not JSON, not an object, nested deeper than
//   the readers allow) is moved aside whole, and the settings are exactly
//   the shipped ones;
// - a usable file stays where it is, untouched;
// - every finite number of a usable remote.json is one of the remote values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/remote_config.h"
#include "engine/platform/settings.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/json_file.h"
#include "fuzz/fuzz_support.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// How deep a valid document nests, counted by the parser's own events (no
// recursion of ours).
struct DepthCounter : nlohmann::json_sax<json> {
    int depth = 0, deepest = 0;
    bool Open() {
        deepest = std::max(deepest, ++depth);
        return true;
    }
    bool Close() {
        --depth;
        return true;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

// Whether the readers may use these bytes: a JSON object within the depth.
bool Usable(const std::string& bytes, bool& isObject) {
    DepthCounter counter;
    isObject = false;
    if (!json::sax_parse(bytes, &counter)) return false;
    if (counter.deepest > eng::kMaxJsonDepth) return false;
    isObject = json::parse(bytes, nullptr, false).is_object();
    return isObject;
}

bool KeptAsideWhole(const fs::path& file, const std::string& bytes) {
    fs::path aside = file;
    aside += ".corrupt-1";
    return !fs::exists(fs::symlink_status(file)) && fuzz::Slurp(aside) == bytes;
}

const json& Shipped(const fs::path& shippedFile) {
    static const json shipped = [&] {
        eng::Settings::Load(shippedFile, {});
        return eng::Settings::Get();
    }();
    return shipped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    const fs::path shippedFile = fs::path(PLONK_ASSET_DIR) / "settings.json";
    const json& shipped = Shipped(shippedFile);
    const auto& dir = fuzz::Scratch();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    bool isObject = false;
    const bool usable = Usable(bytes, isObject);

    // settings.json
    fuzz::Spit(dir / "settings.json", bytes);
    eng::Settings::Load(shippedFile, dir / "settings.json");
    if (usable) {
        FUZZ_CHECK(fuzz::Slurp(dir / "settings.json") == bytes);
    } else {
        FUZZ_CHECK(KeptAsideWhole(dir / "settings.json", bytes));
        FUZZ_CHECK(eng::Settings::Get() == shipped);
    }
    // The typed getters hold on whatever was merged.
    (void)eng::Settings::moreApps();
    (void)eng::Settings::adNetwork();
    (void)eng::Settings::GetNumber("moreAppsCount", 1);

    // remote.json
    fuzz::Spit(dir / "remote.json", bytes);
    eng::DataFolder::SetPath(dir);
    eng::Platform::Reset();
    eng::RemoteConfig::Deliver();
    if (usable) {
        FUZZ_CHECK(fuzz::Slurp(dir / "remote.json") == bytes);
        const json doc = json::parse(bytes);
        for (const auto& [key, v] : doc.items()) {
            if (!v.is_number()) continue;
            const double d = v.get<double>();
            if (std::isfinite(d) && std::fabs(d) <= 3.4e38)
                FUZZ_CHECK(eng::RemoteConfig::Values().contains(key));
        }
    } else {
        FUZZ_CHECK(KeptAsideWhole(dir / "remote.json", bytes));
        FUZZ_CHECK(eng::RemoteConfig::Values().empty());
    }
    // Every message stays one line.
    for (const std::string& line : eng::Log::Lines())
        FUZZ_CHECK(line.find('\n') == std::string::npos);
    return 0;
}
