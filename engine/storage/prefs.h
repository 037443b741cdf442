// The preference store: integers and strings by key, kept across runs.
//
// Game code uses the static calls (Prefs::GetInt("Vombleton", 300)). Behind
// them is one PrefStore that the app opens on the data folder at start-up
// (Prefs::Open); until then, and after Prefs::Close, it lives in memory only.
//
// On disk: <folder>/prefs.json, a JSON object of key -> whole number or text.
// Every change rewrites the file atomically (WriteFileAtomic), so a crash
// leaves the previous or the new file, never a mix. A file that cannot be read
// is moved aside (prefs.json.corrupt-N) and reported, and the store starts
// empty; entries of a wrong kind inside a readable file are reported and
// dropped, the rest is kept (and the original is kept aside too).
//
// A key holds one kind at a time: SetString on an integer key replaces it,
// and GetInt of a text key gives the default. A text read as a number is
// reported (once per key) and a copy of the file is kept aside before the
// next change rewrites it.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace eng {

class PrefStore {
  public:
    PrefStore() = default;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Loads <folder>/prefs.json (creating the folder if needed) and from then
    // on writes every change there. False when an existing file was unreadable.
    bool Open(const std::filesystem::path& folder);
    // Forgets the folder and every key; memory only from now on.
    void Close();
    bool isOpen() const { return !file_.empty(); }
    const std::filesystem::path& file() const { return file_; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Every key with its value, as stored on disk (for --dump and `expect pref`).
    nlohmann::json ToJson() const;

    // The changes made between BeginBatch and the matching EndBatch (batches
    // nest: the outermost counts) reach the file in one write at its end, so
    // a crash leaves all of them or none. Prefs::Batch does both.
    void BeginBatch() { ++batch_; }
    void EndBatch();

  private:
    using Value = std::variant<int, std::string>;
    void Changed();
    void Write();

    std::map<std::string, Value, std::less<>> values_;
    std::filesystem::path file_;
    mutable std::set<std::string, std::less<>> wrongKind_;  // reported once each
    mutable bool keepCopyBeforeWrite_ = false;
    std::string opened_;  // the readable file as found at Open, until a copy is kept
    int batch_ = 0;
    bool unwritten_ = false;  // changed during the batch
};

class Prefs {
  public:
    // Groups the changes made while it lives into one write of the store
    // behind the static calls: { Prefs::Batch batch; SetInt(...); SetInt(...); }
    class Batch {
      public:
        Batch() { Store().BeginBatch(); }
        ~Batch() { Store().EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // The store behind the static calls.
    static PrefStore& Store();

    static bool Open(const std::filesystem::path& folder) { return Store().Open(folder); }
    static void Close() { Store().Close(); }

    static int GetInt(std::string_view key, int defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static void SetString(std::string_view key, std::string_view value) {
        Store().SetString(key, value);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    // Every change is already on disk; kept for game code that asks to save.
    static void Save() {}
};

}  // namespace eng
