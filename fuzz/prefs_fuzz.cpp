// The preference store's reader, on any bytes as prefs.json.
//
// Properties beyond not crashing:
// - a readable save is never lost: after opening and after changes, either
//   the original bytes are still on disk (the file itself or a kept-aside
//   copy) or every entry of the original is still in the store, bar the
//   ordinary changes made here;
// - every whole number and text the file holds is read with its value;
// - what is written reads back: a fresh store reads exactly what the first holds.
#include <cstddef>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/prefs.h"
#include "fuzz/fuzz_support.h"

namespace {

using nlohmann::json;

bool OriginalStillOnDisk(const std::filesystem::path& dir, const std::string& bytes) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file() && fuzz::Slurp(e.path()) == bytes) return true;
    return false;
}

bool FitsInt(const json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    if (!v.is_number_integer()) return false;
    auto i = v.get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}

// Every entry of the original is in `now` with its value; "Vombleton" may
// have been changed if it held a whole number, and "Level" may have been set.
bool EntriesKept(const json& original, const json& now) {
    if (!original.is_object()) return false;
    for (auto& [key, v] : original.items()) {
        if (key == "Level" || (key == "Vombleton" && FitsInt(v))) continue;
        if (!now.contains(key) || now[key] != v) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    const auto& dir = fuzz::Scratch();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::Spit(dir / "prefs.json", bytes);

    eng::PrefStore store;
    store.Open(dir);
    FUZZ_CHECK(OriginalStillOnDisk(dir, bytes));

    const json doc = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (doc.is_object()) {
        for (auto& [key, v] : doc.items()) {
            if (v.is_string()) FUZZ_CHECK(store.GetString(key, "\x01") == v.get<std::string>());
            if (FitsInt(v)) FUZZ_CHECK(store.GetInt(key, 0) == v.get<int>());
        }
    }

    // Every key is read as a number too (the way a wrongly typed balance is
    // met), then changes are written.
    const json held = store.ToJson();
    for (auto& [key, v] : held.items()) store.GetInt(key, 0);
    store.SetInt("Vombleton", 12345);
    store.SetString("Level", std::to_string(size % 82));

    eng::PrefStore again;
    again.Open(dir);
    if (store.isOpen()) FUZZ_CHECK(again.ToJson() == store.ToJson());
    FUZZ_CHECK(OriginalStillOnDisk(dir, bytes) || EntriesKept(doc, again.ToJson()));
    return 0;
}
