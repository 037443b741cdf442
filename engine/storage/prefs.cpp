#include "engine/storage/prefs.h"

#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "engine/storage/file_io.h"

namespace eng {
namespace {

constexpr const char* kFileName = "prefs.json";

bool FitsInt(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    if (!v.is_number_integer()) return false;
    auto i = v.get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}

}  // namespace

bool PrefStore::Open(const std::filesystem::path& folder) {
    values_.clear();
    file_.clear();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Warn("PREFS", "cannot create " + folder.string() + ": " + ec.message());
    const auto path = folder / kFileName;

    std::string text, err;
    if (!std::filesystem::exists(path, ec)) {
        file_ = path;
        return true;
    }
    if (!ReadFile(path, text, &err)) {
        // Unreadable for now (permissions, I/O): leave it alone and do not
        // write over it; the store runs in memory for this session.
        Log::Warn("PREFS", err + "; preferences are not saved this run");
        return false;
    }

    auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
        auto aside = KeepAside(path);
        Log::Warn("PREFS", path.string() + ": " +
                               (doc.is_discarded() ? "not valid JSON" : "root is not an object") +
                               "; kept as " +
                               (aside.empty() ? "(could not move)" : aside.string()) +
                               ", starting empty");
        if (aside.empty()) return false;  // never write over a file we could not keep
        file_ = path;
        return false;
    }

    bool dropped = false;
    for (auto& [key, v] : doc.items()) {
        if (FitsInt(v)) {
            values_.emplace(key, v.get<int>());
        } else if (v.is_string()) {
            values_.emplace(key, v.get<std::string>());
        } else {
            const char* why = v.is_number_integer() || v.is_number_unsigned()
                                  ? "': whole number out of range, dropped"
                                  : "': expected a whole number or a text, dropped";
            Log::Warn("PREFS", path.string() + ": key '" + key + why);
            dropped = true;
        }
    }
    if (dropped) {
        auto aside = KeepAside(path);
        if (aside.empty()) {
            // Keep the original untouched rather than save a poorer copy.
            Log::Warn("PREFS", "cannot keep " + path.string() + " aside; not saving this run");
            return false;
        }
        Log::Warn("PREFS", path.string() + ": original kept as " + aside.string());
        file_ = path;
        Changed();
        return false;
    }
    file_ = path;
    return true;
}

void PrefStore::Close() {
    values_.clear();
    file_.clear();
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}

void PrefStore::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == Value(value)) return;
    values_.insert_or_assign(std::string(key), Value(value));
    Changed();
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(defaultValue);
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    Value v{std::string(value)};
    auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return;
    values_.insert_or_assign(std::string(key), std::move(v));
    Changed();
}

bool PrefStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PrefStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Changed();
}

void PrefStore::DeleteAll() {
    values_.clear();
    Changed();
}

nlohmann::json PrefStore::ToJson() const {
    auto j = nlohmann::json::object();
    for (const auto& [key, v] : values_) std::visit([&j, &key](const auto& x) { j[key] = x; }, v);
    return j;
}

void PrefStore::Changed() {
    if (file_.empty()) return;
    std::string err;
    if (!WriteFileAtomic(
            file_, ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
            &err))
        Log::Warn("PREFS", err + "; the change is kept in memory only");
}

PrefStore& Prefs::Store() {
    thread_local PrefStore store;
    return store;
}

}  // namespace eng
