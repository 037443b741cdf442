/*
 * Finds out which languages the game can offer, picks the one in use and turns English texts into
 * what is shown. A translation runs from Message::Shown() to Translate() or TranslatePlural(),
 * which ask Chosen() for the current language and catalog; Chosen() in turn calls List(), which
 * reads the files again once AssetFilesGeneration() has moved. The state they share is one
 * store::Language, taken from the current Services. Changes are pulled, not pushed: Set() merely
 * writes the preference, and the next call that passes through Chosen() notices it. Placeholders
 * are filled after the lookup, so catalogs are keyed by the unfilled pattern.
 */
#include "engine/text/language.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/storage/file_io.h"
#include "engine/storage/prefs.h"
#include "engine/text/catalog.h"

namespace eng {

namespace {
// 4 MiB (4 << 20 = 4194304 bytes), handed to ReadFile for each .po file; languages.json is read
// without it.
constexpr std::size_t kMaxCatalogBytes = std::size_t{4} << 20;

// The list and the catalogs as read under one asset root.
struct Loaded {
    // Starts at the largest value so that the first List() sees a difference and reads the files.
    std::uint64_t assetGeneration = ~std::uint64_t{0};
    std::vector<LanguageInfo> languages;
    std::vector<FontInfo> fonts;
    std::map<std::string, std::shared_ptr<const Catalog>, std::less<>> catalogs;
};

// The built-in entry: ReadList() falls back on it when the list has no English, and Find() copies
// it as the base of the pseudo-language.
LanguageInfo English() {
    LanguageInfo en;
    en.code = "en";
    en.name = "English";
    en.fonts = {"latin"};
    return en;
}

// Whether the game can draw a language here: with one of its own fonts (the
// cut one under the asset root, or the system's), or in a script that the
// last-resort face covers. A build that carries no font for a script (the
// browser page has no CJK or Arabic face yet) does not offer its languages,
// so a player is never shown a row of boxes.
bool CanDraw(const LanguageInfo& li, const std::vector<FontInfo>& fonts) {
    if (li.script == "Latn" || li.script == "Cyrl" || li.script == "Grek") return true;
    std::error_code ec;
    // One regular face that exists is enough; a missing bold face does not rule a language out.
    // The error_code overload keeps a failing file check from throwing: it counts as "not there".
    for (const std::string& key : li.fonts) {
        for (const FontInfo& f : fonts) {
            if (f.key != key) continue;
            if (!f.regular.empty() &&
                std::filesystem::is_regular_file(AssetRoot() / "fonts" / f.regular, ec))
                return true;
            if (!f.regularSource.empty() && std::filesystem::is_regular_file(f.regularSource, ec))
                return true;
        }
    }
    return false;
}

// Rebuilds everything in `l`, so pointers into the old vectors and catalogs die here; List()
// resets the choice right after. Fonts are read before languages because CanDraw() searches them.
// A language whose font or catalog fails is left out alone, and the rest of the list still loads.
void ReadList(Loaded& l) {
    l.languages.clear();
    l.fonts.clear();
    l.catalogs.clear();
    const auto dir = AssetRoot() / "locale";
    std::string text, why;
    nlohmann::json doc;
    if (!ReadFile(dir / "languages.json", text, &why)) {
        Log::Warn("LOCALE", why.empty() ? "no locale/languages.json" : why);
    } else {
        // With exceptions off, broken JSON gives a discarded value, which is not an object. As
        // with an unreadable file, where doc stays null, both blocks below are skipped and English
        // alone remains.
        doc = nlohmann::json::parse(text, nullptr, false);
        if (!doc.is_object()) Log::Warn("LOCALE", "locale/languages.json: not a JSON object");
    }
    if (doc.is_object() && doc["fonts"].is_object()) {
        for (const auto& [key, f] : doc["fonts"].items()) {
            if (!f.is_object()) continue;
            FontInfo fi;
            fi.key = key;
            fi.regular = f.value("regular", "");
            // Bold falls back on the regular face, so the regular values must be read first: an
            // entry with only "regular" and "regularIndex": 2 gets the same file and index 2 for
            // bold.
            fi.bold = f.value("bold", fi.regular);
            fi.regularSource = f.value("regularSource", "");
            fi.boldSource = f.value("boldSource", fi.regularSource);
            fi.regularIndex = f.value("regularIndex", 0);
            fi.boldIndex = f.value("boldIndex", fi.regularIndex);
            l.fonts.push_back(std::move(fi));
        }
    }
    if (doc.is_object() && doc["languages"].is_array()) {
        for (const auto& e : doc["languages"]) {
            if (!e.is_object() || !e["code"].is_string()) continue;
            LanguageInfo li;
            li.code = e["code"];
            li.name = e.value("name", li.code);
            li.script = e.value("script", "Latn");
            li.rtl = e.value("direction", "ltr") == "rtl";
            if (e["fonts"].is_array())
                for (const auto& f : e["fonts"])
                    if (f.is_string()) li.fonts.push_back(f);
            if (li.fonts.empty()) li.fonts = {"latin"};
            // Checked before the catalog is read, so no .po file is parsed for a language that
            // cannot be drawn. English is exempt: it must be in the list whatever fonts are
            // present.
            if (li.code != "en" && !CanDraw(li, l.fonts)) {
                Log::Write("LOCALE: " + li.code + " is not offered: none of its fonts is here");
                continue;
            }
            // English goes to the front wherever the file lists it, and needs no .po file because
            // its texts are the message ids themselves.
            if (li.code == "en") {
                l.languages.insert(l.languages.begin(), std::move(li));
                continue;
            }
            std::string po;
            auto cat = std::make_shared<Catalog>();
            if (!ReadFile(dir / (li.code + ".po"), po, &why, kMaxCatalogBytes)) {
                Log::Warn("LOCALE", why);
                continue;
            }
            if (!cat->Parse(po, &why)) {
                Log::Warn("LOCALE", "locale/" + li.code + ".po: " + why);
                continue;
            }
            // The code is copied as the key before li is moved into the list on the next line; the
            // other way round the key would come from a moved-from string.
            l.catalogs.emplace(li.code, std::move(cat));
            l.languages.push_back(std::move(li));
        }
    }
    // Guarantees that the list is never empty and starts with English, which Chosen() relies on
    // when it takes front() as the last resort.
    if (l.languages.empty() || l.languages.front().code != "en")
        l.languages.insert(l.languages.begin(), English());
}

}  // namespace

// The language chosen from the preference and the system, and the loaded
// list; the list is read again when the asset root changes.
struct store::Language {
    Loaded loaded;
    std::vector<std::string> systemLocales;
    // The initial value stands for "no choice made yet"; List() puts it back after each reload.
    std::string pref = "\x01";  // the preference this choice was made from
    std::string system;         // Match(systemLocales)
    // Points into loaded.languages or at pseudo below, so it must be cleared whenever the list is
    // rebuilt.
    const LanguageInfo* current = nullptr;
    // Owned by loaded.catalogs; null when the language has no catalog, as with English, and the
    // English text is then shown.
    const Catalog* catalog = nullptr;
    LanguageInfo pseudo;
    std::uint64_t generation = 1;
};
store::Language& Services::language() {
    return Made(own_.language);
}

namespace {

store::Language& Store() {
    return Services::Current().language();
}

// The references and pointers that All(), Fonts(), Font(), Find() and Current() hand out lead into
// this data, so they must not be kept across a change of the asset root.
Loaded& List() {
    auto& s = Store();
    if (s.loaded.assetGeneration != AssetFilesGeneration()) {
        ReadList(s.loaded);
        // Must be recorded before Match() below: Match() calls All(), which comes back into List()
        // and would otherwise read the files again without end.
        s.loaded.assetGeneration = AssetFilesGeneration();
        s.pref = "\x01";
        s.current = nullptr;
        s.system = Language::Match(s.systemLocales);
        ++s.generation;
    }
    return s.loaded;
}

// Chooses again when the preference changed since the last choice.
store::Language& Chosen() {
    List();
    auto& s = Store();
    // Read on every call and compared with the last one, so a preference changed by other means
    // than Set() is noticed too.
    std::string pref = Prefs::GetString(Language::kPrefKey);
    if (s.current && pref == s.pref) return s;
    s.pref = pref;
    // Falls from the preference to the system's match to English. An empty or unknown preference
    // gives nullptr here, yet it was stored in s.pref above, so the failed search is not repeated
    // on each call.
    const LanguageInfo* pick = Language::Find(pref);
    if (!pick && !s.system.empty()) pick = Language::Find(s.system);
    if (!pick) pick = &s.loaded.languages.front();
    // After a reload or SetSystemLocales() current is null, so the number rises even if the same
    // language is picked again.
    if (pick != s.current) ++s.generation;
    s.current = pick;
    auto it = s.loaded.catalogs.find(pick->code);
    s.catalog = it == s.loaded.catalogs.end() ? nullptr : it->second.get();
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes; hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "pt-BR.UTF-8@euro" -> "pt_br"; "C" and "POSIX" -> "".
std::string NormalLocale(std::string_view loc) {
    std::string s = Lower(loc.substr(0, loc.find_first_of(".@")));
    std::replace(s.begin(), s.end(), '-', '_');
    if (s == "c" || s == "posix") return "";
    return s;
}

}  // namespace

const std::vector<LanguageInfo>& Language::All() {
    return List().languages;
}

const std::vector<FontInfo>& Language::Fonts() {
    return List().fonts;
}

const FontInfo* Language::Font(std::string_view key) {
    for (const FontInfo& f : Fonts())
        if (f.key == key) return &f;
    return nullptr;
}

const LanguageInfo* Language::Find(std::string_view code) {
    if (code.empty()) return nullptr;
    for (const LanguageInfo& l : All())
        if (l.code == code) return &l;
    if (code == kPseudo) {
        auto& s = Store();
        // Filled on the first request and kept in the store, so the returned pointer stays the
        // same. It is not part of All(), so Match() does not pick it from there.
        if (s.pseudo.code.empty()) {
            s.pseudo = English();
            s.pseudo.code = kPseudo;
            s.pseudo.name = "[Ƥšéûðö]";
        }
        return &s.pseudo;
    }
    return nullptr;
}

const LanguageInfo& Language::Current() {
    return *Chosen().current;
}

std::uint64_t Language::Generation() {
    return Chosen().generation;
}

bool Language::Set(std::string_view code) {
    // An empty code is refused as well, since Find("") is nullptr; the preference cannot be
    // cleared through here.
    if (!Find(code)) return false;
    Prefs::SetString(kPrefKey, code);
    return true;
}

void Language::SetSystemLocales(std::vector<std::string> locales) {
    auto& s = Store();
    s.systemLocales = std::move(locales);
    s.system = Match(s.systemLocales);
    // Forces Chosen() to decide again although the preference is the same as before.
    s.current = nullptr;
}

// Each locale is tried in full, exact code first and then language alone, before the next one gets
// its turn. With "de" and "pt_BR" listed, {"pt_PT", "de"} gives "pt_BR". English is in the list
// too, so "en_GB" ahead of "de" settles on "en".
std::string Language::Match(const std::vector<std::string>& locales) {
    const auto& all = All();
    for (const std::string& loc : locales) {
        std::string want = NormalLocale(loc);
        if (want.empty()) continue;
        std::string lang = want.substr(0, want.find('_'));
        // Chinese in traditional characters has no catalog: simplified
        // characters would be a guess, so such a locale falls through.
        if (lang == "zh" &&
            (want.find("tw") != std::string::npos || want.find("hk") != std::string::npos ||
             want.find("hant") != std::string::npos || want.find("mo") != std::string::npos))
            continue;
        for (const LanguageInfo& l : all)
            if (Lower(l.code) == want) return l.code;
        for (const LanguageInfo& l : all)
            if (Lower(l.code).substr(0, Lower(l.code).find('_')) == lang) return l.code;
    }
    return "";
}

std::vector<std::string> Language::EnvironmentLocales() {
    std::vector<std::string> out;
    auto get = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    std::string main = get("LC_ALL");
    if (main.empty()) main = get("LC_MESSAGES");
    if (main.empty()) main = get("LANG");
    // gettext takes LANGUAGE's list only when a locale is set at all.
    if (!main.empty() && NormalLocale(main) != "") {
        std::string list = get("LANGUAGE");
        std::size_t pos = 0;
        // Splits at the colons and drops empty items: "de::fr" gives "de" and "fr". The step to
        // end + 1 passes the size after the last item, which ends the loop.
        while (pos <= list.size() && !list.empty()) {
            std::size_t end = list.find(':', pos);
            if (end == std::string::npos) end = list.size();
            if (end > pos) out.push_back(list.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    // The main locale comes after LANGUAGE's items, so it decides only when none of them matches.
    if (!main.empty()) out.push_back(main);
    return out;
}

std::string Language::Translate(std::string_view english) {
    auto& s = Chosen();
    if (english.empty()) return {};
    if (s.current->code == kPseudo) {
        // Numbers and signs are not texts of the catalog: they stay.
        bool letters = false;
        for (char c : english)
            letters = letters || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        return letters ? Pseudo(english) : std::string(english);
    }
    if (s.catalog)
        if (const std::string* t = s.catalog->Find(english)) return *t;
    return std::string(english);
}

std::string Language::TranslatePlural(std::string_view one, std::string_view many,
                                      unsigned long n) {
    auto& s = Chosen();
    if (s.current->code == kPseudo) return Pseudo(n == 1 ? one : many);
    // The singular text alone is the key for plurals; `many` serves just the English fallback,
    // which uses English's own rule of one form for 1.
    if (s.catalog)
        if (const std::string* t = s.catalog->FindPlural(one, n)) return *t;
    return std::string(n == 1 ? one : many);
}

std::string Language::Pseudo(std::string_view english) {
    // Accented forms of the ASCII letters, then 40 % more letters per word.
    static const char* const kLower[26] = {"á", "ƀ", "ç", "ð", "é", "ƒ", "ĝ", "ĥ", "í",
                                           "ĵ", "ķ", "ĺ", "ɱ", "ñ", "ö", "þ", "ǫ", "ŕ",
                                           "š", "ţ", "û", "ṽ", "ŵ", "ẋ", "ý", "ž"};
    static const char* const kUpper[26] = {"Å", "Ɓ", "Ç", "Đ", "É", "Ƒ", "Ĝ", "Ĥ", "Î",
                                           "Ĵ", "Ķ", "Ĺ", "Ṁ", "Ñ", "Ö", "Þ", "Ǫ", "Ŕ",
                                           "Š", "Ţ", "Û", "Ṽ", "Ŵ", "Ẋ", "Ý", "Ž"};
    static const char* const kPad[2] = {"ẽ", "ö"};
    std::string out = "[";
    std::size_t i = 0, wordLetters = 0, padded = 0, points = 0;
    // Counts code points, not bytes: UTF-8 continuation bytes (10xxxxxx) are left out.
    for (char c : english) points += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    auto endWord = [&] {
        // Rounds 40 % up: a word of 5 letters gets (10 + 4) / 5 = 2 more. For "{n} left" the word
        // adds 2, but the 8 characters of the whole ask for (16 + 4) / 5 = 4, so 2 more follow
        // before the closing bracket.
        for (std::size_t k = 0; k < (wordLetters * 2 + 4) / 5; ++k, ++padded) out += kPad[k % 2];
        wordLetters = 0;
    };
    while (i < english.size()) {
        char c = english[i];
        if (c == '{') {  // a placeholder stays as it is
            std::size_t close = english.find('}', i);
            if (close != std::string_view::npos) {
                out.append(english.substr(i, close - i + 1));
                i = close + 1;
                continue;
            }
        }
        if (c >= 'a' && c <= 'z') {
            out += kLower[c - 'a'];
            ++wordLetters;
        } else if (c >= 'A' && c <= 'Z') {
            out += kUpper[c - 'A'];
            ++wordLetters;
        } else {
            // Only a space or a line break ends a word, so "don't" is padded once, at its end.
            // Bytes of non-ASCII characters pass through one by one and stay in order.
            if (c == ' ' || c == '\n') endWord();
            out += c;
        }
        ++i;
    }
    endWord();
    // Signs and placeholders count too: the whole is 40 % longer.
    for (std::size_t k = padded; k < (points * 2 + 4) / 5; ++k) out += kPad[k % 2];
    out += "]";
    return out;
}

// -------------------------------------------------------------------- message

Message Message::Plural(std::string one, std::string many, long n) {
    // The singular becomes id_, since that is what the catalog is searched by.
    Message m(std::move(one));
    m.plural_ = std::move(many);
    m.n_ = n;
    m.counted_ = true;
    return m;
}

Message& Message::Arg(std::string name, std::string value) {
    args_.emplace_back(std::move(name), std::move(value));
    return *this;
}

// Goes through the pattern once and never scans inserted values, so braces inside a value are
// shown as they are.
std::string Message::Fill(std::string_view pattern) const {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '{') {
            std::size_t close = pattern.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view name = pattern.substr(i + 1, close - i - 1);
                const std::string* value = nullptr;
                // No break on a match: when a name was given twice, the last value wins.
                for (const auto& [k, v] : args_)
                    if (k == name) value = &v;
                std::string count;
                // An explicit argument named "n" takes precedence over the count. `count` is
                // declared outside this block because `value` points at it until it is appended.
                if (!value && counted_ && name == "n") {
                    count = std::to_string(n_);
                    value = &count;
                }
                if (value) {
                    out += *value;
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown name only the brace is copied, and the search goes on right behind it: in
        // "{a{n}" the inner {n} is still filled.
        out += pattern[i++];
    }
    return out;
}

std::string Message::English() const {
    if (counted_) return Fill(n_ == 1 ? id_ : plural_);
    return Fill(id_);
}

// The plural form is chosen by the size of the count without its sign, while {n} keeps it: -3
// looks up the form for 3 and prints "-3".
std::string Message::Shown() const {
    if (id_.empty()) return {};
    if (counted_)
        return Fill(
            Language::TranslatePlural(id_, plural_, static_cast<unsigned long>(n_ < 0 ? -n_ : n_)));
    return Fill(Language::Translate(id_));
}

}  // namespace eng
