/*
 * Keeps preferences in a map in memory and mirrors them to one JSON file. Open decides whether
 * that file may be written: file_ is set only when the old content was absent, loaded or kept
 * aside, and while it is empty the store works in memory alone. Setters and deletions go through
 * Changed, which writes the whole map at once or, inside a batch, leaves that to the outermost
 * EndBatch. A key found with the wrong kind during a read makes the next write keep a copy of the
 * original first.
 */
#include "engine/storage/prefs.h"

#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/storage/file_io.h"

namespace eng {
namespace {

constexpr const char* kFileName = "prefs.json";

// Unsigned values are tested first because the JSON library also counts them as integers:
// 18446744073709551615 read as a signed 64-bit value would turn into -1 and seem to fit.
// Fractions, and numbers written like 3.0, are refused.
bool FitsInt(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    if (!v.is_number_integer()) return false;
    auto i = v.get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}

}  // namespace

bool PrefStore::Open(const std::filesystem::path& folder) {
    values_.clear();
    // Stays empty until the load has settled, so an early return that does not set it leaves a
    // store that never writes.
    file_.clear();
    wrongKind_.clear();
    keepCopyBeforeWrite_ = false;
    opened_.clear();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Warn("PREFS", "cannot create " + folder.string() + ": " + ec.message());
    const auto path = folder / kFileName;
    if (int n = RemoveStaleTemporaries(path))
        Log::Warn("PREFS", "removed " + std::to_string(n) + " temporary file(s) of " +
                               path.string() + " left by an interrupted write");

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
    // A failed parse gives a discarded value, which is not an object either, so this one test
    // catches both cases and the message tells them apart.
    if (!doc.is_object()) {
        auto aside = KeepAside(path);
        Log::Warn("PREFS", path.string() + ": " +
                               (doc.is_discarded() ? "not valid JSON" : "root is not an object") +
                               "; kept as " +
                               (aside.empty() ? "(could not move)" : aside.string()) +
                               ", starting empty");
        if (aside.empty()) return false;  // never write over a file we could not keep
        // The old file has left this name, so writing here destroys nothing. The false result
        // reports the loss; the store is open all the same.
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
            // 3000000000 gets the first text; a fraction, true, null or a nested value gets the
            // second.
            const char* why = v.is_number_integer() || v.is_number_unsigned()
                                  ? "': whole number out of range, dropped"
                                  : "': expected a whole number or a text, dropped";
            Log::Warn("PREFS", path.string() + ": key '" + Log::Quote(key) + why);
            dropped = true;
        }
    }
    if (dropped) {
        // The copy must exist before file_ is set and Changed rewrites the file without the
        // dropped entries.
        auto aside = KeepCopyAside(path);
        if (aside.empty()) {
            // Keep the original untouched rather than save a poorer copy.
            Log::Warn("PREFS", "cannot keep " + path.string() + " aside; not saving this run");
            return false;
        }
        Log::Warn("PREFS", path.string() + ": original kept as " + aside.string());
        file_ = path;
        // Writing the reduced set now means the next Open does not meet the same bad entries and
        // keep yet another copy.
        Changed();
        return false;
    }
    file_ = path;
    // Held because a wrong kind may be noticed only after other changes have rewritten the file,
    // when the disk no longer has the original.
    opened_ = std::move(text);
    return true;
}

void PrefStore::Close() {
    // Changes still waiting in a batch are forgotten. The batch count is left alone, so a batch
    // that is still running can end normally and finds nothing to write.
    unwritten_ = false;
    values_.clear();
    file_.clear();
    wrongKind_.clear();
    keepCopyBeforeWrite_ = false;
    opened_.clear();
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    // Read as a number but stored as a text: the file holds something the
    // game did not write. Say so once, and keep a copy before it changes.
    if (wrongKind_.insert(it->first).second) {
        Log::Warn("PREFS", (file_.empty() ? std::string("preferences") : file_.string()) +
                               ": key '" + Log::Quote(it->first) + "' holds the text '" +
                               Log::Quote(std::get<std::string>(it->second), 40) +
                               "', expected a whole number; using " + std::to_string(defaultValue));
        // Only a flag is set here, so reading never touches the disk; Write makes the copy when a
        // change comes.
        if (!file_.empty()) keepCopyBeforeWrite_ = true;
    }
    return defaultValue;
}

void PrefStore::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    // The comparison covers kind and value: setting 5 over 5 writes nothing, while setting 5 over
    // the text "5" replaces it.
    if (it != values_.end() && it->second == Value(value)) return;
    values_.insert_or_assign(std::string(key), Value(value));
    Changed();
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    // A number under this key gives the default without a warning, unlike the opposite case in
    // GetInt.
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
    for (const auto& entry : values_)
        std::visit([&j, &entry](const auto& x) { j[entry.first] = x; }, entry.second);
    return j;
}

void PrefStore::EndBatch() {
    // With two nested batches the count goes from 2 to 1 without a write, then from 1 to 0 with
    // one. An EndBatch without a beginning is ignored, so the count never drops below zero.
    if (batch_ > 0 && --batch_ == 0 && unwritten_) {
        unwritten_ = false;
        Write();
    }
}

void PrefStore::Changed() {
    if (batch_ > 0) {
        unwritten_ = true;
        return;
    }
    Write();
}

void PrefStore::Write() {
    if (file_.empty()) return;
    if (keepCopyBeforeWrite_) {
        keepCopyBeforeWrite_ = false;
        std::error_code ec;
        // With no bytes held and no file on disk there is nothing to keep, and the write goes
        // ahead.
        if (!opened_.empty() || std::filesystem::exists(file_, ec)) {
            // The file as it was found at start, before this run changed it.
            auto copy = opened_.empty() ? KeepCopyAside(file_) : KeepBytesAside(file_, opened_);
            // The bytes serve for one copy only; if another wrong kind turns up later, the copy is
            // taken from the file on disk.
            opened_.clear();
            opened_.shrink_to_fit();
            if (copy.empty()) {
                Log::Warn("PREFS", "cannot keep a copy of " + file_.string() +
                                       "; the change is kept in memory only");
                file_.clear();  // never replace a file we could not keep
                return;
            }
            Log::Warn("PREFS", file_.string() + ": original kept as " + copy.string());
        }
    }
    std::string err;
    // The replace handler swaps invalid UTF-8 for a substitute character, where the default would
    // throw. After a failed write file_ stays set, so the next change tries again with the whole
    // map.
    if (!WriteFileAtomic(
            file_, ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
            &err))
        Log::Warn("PREFS", err + "; the change is kept in memory only");
}

struct store::Prefs : PrefStore {};
store::Prefs& Services::prefs() {
    return Made(own_.prefs);
}

// Looked up afresh at each call, so a Prefs::Batch has to begin and end under the same current
// Services for its counts to match.
PrefStore& Prefs::Store() {
    return Services::Current().prefs();
}

}  // namespace eng
