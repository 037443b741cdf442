// The language the game speaks, and the texts in it.
//
// English is the source: the texts in the assets and the code are the
// message ids, and a label keeps its English text (scripts and the game read
// it back); what it shows is the translation in the language in use, looked
// up as it is drawn. The languages are listed in locale/languages.json under
// the asset root, each with its catalog locale/CODE.po, its script, its
// direction and its fonts; "qps" is a pseudo-language made from the English
// (every text longer, accented, in brackets) to show the worst case.
//
// Which language: the preference "Language" when it names one, else the
// first of the system's preferred locales that has a catalog (set by the
// platform layer; a headless run has none, so it repeats on any machine),
// else English. Set() stores the preference; the change shows at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Catalog;

struct LanguageInfo {
    std::string code;             // "de", "pt_BR", ...
    std::string name;             // in the language itself: "Deutsch"
    std::string script = "Latn";  // ISO 15924, as HarfBuzz takes it
    bool rtl = false;             // written from the right
    // Font keys (locale/languages.json's "fonts"), the first tried first.
    std::vector<std::string> fonts;
};

// A font of the list: the file the build cuts to the glyphs in use, and the
// full font it is cut from (used when the cut one is not there).
struct FontInfo {
    std::string key;
    std::string regular, bold;              // file names in the font folder
    std::string regularSource, boldSource;  // full paths of the system's fonts
    int regularIndex = 0, boldIndex = 0;    // the face in a collection
};

class Language {
  public:
    static constexpr const char* kPrefKey = "Language";
    static constexpr const char* kPseudo = "qps";

    // Every language with a catalog, English first, in the list's order.
    static const std::vector<LanguageInfo>& All();
    static const std::vector<FontInfo>& Fonts();
    static const FontInfo* Font(std::string_view key);
    // The language of a code, or nullptr when there is none ("qps" counts).
    static const LanguageInfo* Find(std::string_view code);

    static const LanguageInfo& Current();
    static const std::string& Code() { return Current().code; }
    // Changes whenever the language in use or its catalog does.
    static std::uint64_t Generation();

    // Stores the preference; false (nothing stored) for an unknown code.
    static bool Set(std::string_view code);
    // The system's preferred locales, best first ("pt_BR.UTF-8", "de-AT", "ja").
    static void SetSystemLocales(std::vector<std::string> locales);
    // The first code with a catalog that the locales ask for, or "".
    static std::string Match(const std::vector<std::string>& locales);
    // The locales the environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES,
    // LANG, the way gettext reads them).
    static std::vector<std::string> EnvironmentLocales();

    // The text shown for an English text in the language in use.
    static std::string Translate(std::string_view english);
    static std::string TranslatePlural(std::string_view one, std::string_view many,
                                       unsigned long n);
    // The pseudo-language's form of a text ({placeholders} kept).
    static std::string Pseudo(std::string_view english);
};

// A text with placeholders ("{score}") and, for a count, plural forms; its
// English form is what a label keeps, its translation what it shows.
//
//   Message("Your Score : {score}").Arg("score", 12)
//   Message::Plural("{n} ball left", "{n} balls left", balls)   // {n} is the count
class Message {
  public:
    Message() = default;
    explicit Message(std::string id) : id_(std::move(id)) {}
    static Message Plural(std::string one, std::string many, long n);

    Message& Arg(std::string name, std::string value);
    Message& Arg(std::string name, long value) {
        return Arg(std::move(name), std::to_string(value));
    }
    Message& Arg(std::string name, int value) {
        return Arg(std::move(name), static_cast<long>(value));
    }

    std::string English() const;
    std::string Shown() const;  // in the language in use
    bool empty() const { return id_.empty(); }
    const std::string& id() const { return id_; }

  private:
    std::string Fill(std::string_view pattern) const;
    std::string id_, plural_;
    long n_ = 0;
    bool counted_ = false;
    std::vector<std::pair<std::string, std::string>> args_;
};

// Marks an English text for the catalog where the code hands it on as it is
// (to a label, which translates it when drawn).
constexpr const char* Tx(const char* english) {
    return english;
}

}  // namespace eng
