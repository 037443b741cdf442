// The catalog reader and its plural rules, the language chosen from the
// preference and the system, the pseudo-language, and messages with
// placeholders, against the shipped catalogs.
#include "engine/text/catalog.h"
#include "engine/text/language.h"
#include "engine/text/unicode.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/storage/prefs.h"
#include "tests/support/env.h"
#include "tests/support/temp_folder.h"

namespace {

using eng::Catalog;
using eng::Language;
using eng::Message;
using eng::PluralRule;

// ---------------------------------------------------------------- plurals

struct PluralCase {
    // The value of a catalog's Plural-Forms header, without the header's name, as Parse takes it.
    // It also labels the case in a failure's trace.
    const char* rule;
    int count;
    // A form is the zero-based index of the msgstr[] to show, so it lies in 0..count-1.
    std::vector<std::pair<unsigned long, int>> forms;  // n -> form
};

// The sample numbers sit where a rule changes its answer. In the three-form rule with n%100!=11,
// 101 ends in 1 and leaves 1 after %100, so it takes form 0; 111 also ends in 1 but leaves 11,
// fails the first two tests and takes form 2. In the six-form rule 102 leaves 2, which is neither
// 3 to 10 nor at least 11, so it falls through to form 5, while 103 leaves 3 and takes form 3.
TEST(PluralRule, EveryCatalogsRulePicksTheFormsOfItsLanguage) {
    const PluralCase cases[] = {
        {"nplurals=2; plural=(n != 1);", 2, {{0, 1}, {1, 0}, {2, 1}, {11, 1}, {101, 1}}},
        {"nplurals=2; plural=(n > 1);", 2, {{0, 0}, {1, 0}, {2, 1}, {100, 1}}},
        {"nplurals=1; plural=0;", 1, {{0, 0}, {1, 0}, {7, 0}}},
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
         "n%100>=20) ? 1 : 2);",
         3,
         {{1, 0},
          {21, 0},
          {11, 2},
          {2, 1},
          {4, 1},
          {22, 1},
          {12, 2},
          {14, 2},
          {5, 2},
          {0, 2},
          {111, 2},
          {101, 0}}},
        {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
         "n%100>=11 ? 4 : 5);",
         6,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}, {103, 3}, {11, 4}, {99, 4}, {100, 5}, {102, 5}}},
        // Polish: not shipped, but its rule uses every operator kind.
        {" nplurals = 3 ; plural = (n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : "
         "2) ;",
         3,
         {{1, 0}, {2, 1}, {12, 2}, {22, 1}, {25, 2}}},
    };
    for (const PluralCase& c : cases) {
        SCOPED_TRACE(c.rule);
        PluralRule r;
        std::string why;
        // ASSERT ends the whole test here: the forms of a rule that was not read would say nothing
        // about it.
        ASSERT_TRUE(r.Parse(c.rule, &why)) << why;
        EXPECT_EQ(r.count(), c.count);
        for (auto [n, form] : c.forms) EXPECT_EQ(r.Form(n), form) << "n = " << n;
    }
}

// The old rule here is the one a new PluralRule starts with: two forms, and form 0 for n = 1
// alone. Each bad text breaks in its own way: no nplurals, no plural, no forms at all, an
// expression or a bracket left open, a lone '!', and a variable other than n.
TEST(PluralRule, AMalformedRuleIsRefusedAndTheOldOneKept) {
    for (const char* bad :
         {"plural=(n != 1);", "nplurals=2;", "nplurals=0; plural=0;", "nplurals=2; plural=(n != ;",
          "nplurals=2; plural=(n != 1", "nplurals=2; plural=n ! 1;", "nplurals=2; plural=x;"}) {
        SCOPED_TRACE(bad);
        PluralRule r;
        std::string why;
        EXPECT_FALSE(r.Parse(bad, &why));
        EXPECT_FALSE(why.empty());
        // Several of the bad texts declare two forms themselves, so the count alone would not show
        // a half-taken rule; the two Form calls check that the expression is still the old one as
        // well.
        EXPECT_EQ(r.count(), 2);
        EXPECT_EQ(r.Form(1), 0);
        EXPECT_EQ(r.Form(5), 1);
    }
    // A rule that picks a form past nplurals falls back to the first.
    PluralRule r;
    // The text is well formed, so Parse accepts it; only a given n shows the form to be out of
    // range. Here 7 gives form 7 where just 0 and 1 exist, and Form answers 0, which keeps the
    // index usable for any count.
    ASSERT_TRUE(r.Parse("nplurals=2; plural=n;"));
    EXPECT_EQ(r.Form(7), 0);
}

// ---------------------------------------------------------------- catalog

TEST(Catalog, ReadsWhatPoEditorsWrite) {
    const char* po = R"(# A comment
msgid ""
msgstr ""
"Language: ru\n"
"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"

#: assets/x.json
msgid "Play"
msgstr "Играть"

msgid ""
"A long "
"text"
msgstr ""
"Длинный "
"текст\n"
"в две строки"

#, python-brace-format
msgid "{n} ball"
msgid_plural "{n} balls"
msgstr[0] "{n} мяч"
msgstr[1] "{n} мяча"
msgstr[2] "{n} мячей"

#, fuzzy
msgid "Score"
msgstr "Очки?"

msgid "Untranslated"
msgstr ""

msgctxt "button"
msgid "Back"
msgstr "Назад"

msgid "Quote \"and\" backslash \\"
msgstr "Кавычки \"и\" \\ \t"
#~ msgid "Gone"
#~ msgstr "Ушло"
)";
    Catalog c;
    std::string why;
    ASSERT_TRUE(c.Parse(po, &why)) << why;
    // The entry with the empty msgid is the header: it supplies the plural rule that FindPlural
    // uses below.
    EXPECT_EQ(c.plural().count(), 3);
    // Find gives a null pointer for a text it does not have, so each lookup is asserted before it
    // is dereferenced.
    ASSERT_NE(c.Find("Play"), nullptr);
    EXPECT_EQ(*c.Find("Play"), "Играть");
    ASSERT_NE(c.Find("A long text"), nullptr);
    // Strings on successive lines are joined with nothing between them: the space comes from "A
    // long ", and the line break from the \n escape, not from the layout of the file.
    EXPECT_EQ(*c.Find("A long text"), "Длинный текст\nв две строки");
    // Plurals are looked up by their singular msgid. 1 and 21 take msgstr[0] and 3 takes
    // msgstr[1]; 12 ends in 2, but 12 % 100 is neither below 10 nor at least 20, so it takes
    // msgstr[2], as 5 does.
    const std::pair<unsigned long, const char*> balls[] = {
        {1, "{n} мяч"}, {3, "{n} мяча"}, {5, "{n} мячей"}, {21, "{n} мяч"}, {12, "{n} мячей"}};
    for (auto [n, want] : balls) {
        ASSERT_NE(c.FindPlural("{n} ball", n), nullptr);
        EXPECT_EQ(*c.FindPlural("{n} ball", n), want) << n;
    }
    EXPECT_EQ(c.Find("Score"), nullptr) << "a fuzzy entry is not a translation";
    // An empty msgstr is how PO files mark work still to be done, so it must read as no
    // translation, not as an empty text.
    EXPECT_EQ(c.Find("Untranslated"), nullptr);
    EXPECT_EQ(c.Find("Back"), nullptr) << "a text in a context is found only in it";
    ASSERT_NE(c.Find("Quote \"and\" backslash \\"), nullptr);
    EXPECT_EQ(*c.Find("Quote \"and\" backslash \\"), "Кавычки \"и\" \\ \t");
    EXPECT_EQ(c.Find("Gone"), nullptr);
    // The five are Play, the long text, the ball with its plurals as one entry, Back in its
    // context, and the quote. Fuzzy, empty and "#~" entries add nothing.
    EXPECT_EQ(c.size(), 5u);
}

// A file is taken whole or not at all: the second case has a good entry before its bad third line,
// and still the catalog must end up empty.
TEST(Catalog, ABrokenFileIsRefusedWithTheLine) {
    struct Bad {
        const char* po;
        // Only a part of the reason, looked for anywhere in it, so the rest of the wording may
        // change freely.
        const char* says;
    } cases[] = {
        {"msgid \"a\"\nmsgstr \"b\n", "line 2: a malformed string"},
        {"msgid \"a\"\nmsgstr \"b\"\n\"c\" d\n", "line 3"},
        {"\"orphan\"\n", "line 1: a string with no keyword"},
        {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"x\"\n", "plural forms out of order"},
        {"msgid \"a\"\nmsgtxt \"b\"\n", "unknown keyword 'msgtxt'"},
        {"msgid \"a\\q\"\nmsgstr \"b\"\n", "line 1"},
        {"msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=(n;\\n\"\n", "Plural-Forms"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.po);
        Catalog c;
        std::string why;
        EXPECT_FALSE(c.Parse(b.po, &why));
        EXPECT_NE(why.find(b.says), std::string::npos) << why;
        EXPECT_EQ(c.size(), 0u);
    }
}

// ---------------------------------------------------------------- language

class Languages : public testing::Test {
  protected:
    // The preference and the system's locales outlive a single test, and either would decide the
    // language, so both are cleared first. A test then starts in English unless it sets something
    // itself.
    void SetUp() override {
        eng::Log::SetEcho(false);
        eng::SetAssetRoot(std::string(PLONK_SOURCE_DIR) + "/assets");
        eng::Prefs::DeleteAll();
        Language::SetSystemLocales({});
    }
    // Runs even when an ASSERT has ended the test early, so no stored language or silenced log
    // reaches the tests that follow.
    void TearDown() override {
        eng::Prefs::DeleteAll();
        Language::SetSystemLocales({});
        eng::Log::SetEcho(true);
    }
};

// Match goes through the locales in order and answers the first catalog that serves one, or an
// empty string. '-' and '_' count alike, so do upper and lower case, and an encoding or an
// @modifier is ignored. For {"sv_SE", "fr_CA"} there is no Swedish catalog, and Canadian French is
// served by "fr".
TEST_F(Languages, TheSystemsLocalesPickTheFirstWithACatalog) {
    struct Case {
        std::vector<std::string> locales;
        const char* code;
    } cases[] = {
        {{"de_DE.UTF-8"}, "de"},
        {{"pt_BR.UTF-8"}, "pt_BR"},
        {{"pt-PT"}, "pt_BR"},  // Portuguese readers rather than English
        {{"zh-CN"}, "zh_CN"},
        {{"zh_SG"}, "zh_CN"},
        {{"zh-TW", "ja"}, "ja"},  // traditional characters: no catalog, the next one
        {{"zh-Hant-HK"}, ""},
        {{"sv_SE", "fr_CA"}, "fr"},
        {{"C", "POSIX"}, ""},
        {{"ar_EG.UTF-8@latin"}, "ar"},
        {{"KO"}, "ko"},
        {{"nl", "xx"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Language::Match(c.locales), c.code) << c.locales.size();
}

TEST_F(Languages, ThePreferenceWinsOverTheSystemAndEnglishIsTheFallback) {
    EXPECT_EQ(Language::Code(), "en");
    Language::SetSystemLocales({"it_IT.UTF-8"});
    EXPECT_EQ(Language::Code(), "it");
    EXPECT_EQ(Language::Translate("Settings"), "Impostazioni");
    // Taken while Italian is in use; the number itself means nothing here, only that it differs
    // after the switch.
    const auto before = Language::Generation();
    ASSERT_TRUE(Language::Set("ja"));
    EXPECT_EQ(eng::Prefs::GetString(Language::kPrefKey), "ja");
    EXPECT_EQ(Language::Code(), "ja");
    EXPECT_NE(Language::Generation(), before) << "what was drawn in Italian is drawn again";
    EXPECT_EQ(Language::Translate("Settings"), "設定");
    // A refused code must leave the stored choice alone, which is why the language is still
    // Japanese afterwards.
    EXPECT_FALSE(Language::Set("xx"));
    EXPECT_FALSE(Language::Set(""));
    EXPECT_EQ(Language::Code(), "ja");
    // A stored code that has no catalog (an older game's list) falls back.
    eng::Prefs::SetString(Language::kPrefKey, "xx");
    // The code was written straight into the preferences, since Set would refuse it. The Italian
    // system locale from above is still in force and decides; once it is cleared, English remains
    // although "xx" is still stored.
    EXPECT_EQ(Language::Code(), "it");
    Language::SetSystemLocales({});
    EXPECT_EQ(Language::Code(), "en");
    EXPECT_EQ(Language::Translate("Settings"), "Settings");
    EXPECT_EQ(Language::Translate("A text of no catalog"), "A text of no catalog");
}

TEST_F(Languages, EveryShippedLanguageIsListedWithItsOwnName) {
    std::vector<std::string> codes;
    for (const auto& l : Language::All()) codes.push_back(l.code);
    // Compared in order as well as in content. The pseudo-language is missing from this list on
    // purpose: Find knows "qps", but All does not offer it.
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "es", "pt_BR", "fr", "de", "it", "ru", "tr",
                                               "ja", "ko", "zh_CN", "ar"}));
    ASSERT_NE(Language::Find("ar"), nullptr);
    EXPECT_TRUE(Language::Find("ar")->rtl);
    EXPECT_EQ(Language::Find("de")->name, "Deutsch");
    EXPECT_FALSE(Language::Find("ja")->rtl);
    EXPECT_NE(Language::Find("qps"), nullptr);
    EXPECT_FALSE(eng::Log::Contains("LOCALE")) << "every catalog reads";
}

// A build without a script's font (the browser page carries none for CJK or
// Arabic) does not offer that script's languages: neither the system's
// locales nor the preference reach them, so nothing is drawn as boxes.
TEST_F(Languages, ALanguageWithNoFontHereIsNotOffered) {
    TempFolder root;
    const std::string source = std::string(PLONK_SOURCE_DIR) + "/assets/locale/";
    std::filesystem::create_directories(root / "locale");
    for (const char* code : {"de", "ru", "ja", "ar"})
        std::filesystem::copy_file(source + code + ".po",
                                   root.path() / "locale" / (std::string(code) + ".po"));
    {
        // The block closes the stream, so the list is fully on disk before SetAssetRoot below has
        // it read.
        std::ofstream list(root / "locale/languages.json");
        list << R"({"fonts": {
            "latin":  {"regular": "NoSuchSans.ttf", "regularSource": "/nonexistent/a.ttf"},
            "cjk-ja": {"regular": "NoSuchCJK.otf", "regularSource": "/nonexistent/b.ttc"},
            "arabic": {"regular": "NoSuchArabic.ttf"}},
          "languages": [
            {"code": "en", "name": "English"},
            {"code": "de", "name": "Deutsch", "fonts": ["latin"]},
            {"code": "ru", "name": "Русский", "script": "Cyrl", "fonts": ["latin"]},
            {"code": "ja", "name": "日本語", "script": "Jpan", "fonts": ["cjk-ja"]},
            {"code": "ar", "name": "العربية", "script": "Arab", "direction": "rtl",
             "fonts": ["arabic"]}]})";
    }
    eng::SetAssetRoot(root.path());
    std::vector<std::string> codes;
    for (const auto& l : Language::All()) codes.push_back(l.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "de", "ru"}))
        << "Latin and Cyrillic have the last-resort face; Japanese and Arabic have no font";
    EXPECT_EQ(Language::Match({"ja_JP.UTF-8", "ar"}), "");
    // Japanese comes first but has no font here, so the second locale decides. The stored "ar"
    // below is passed over in the same way and leads to the same Russian.
    Language::SetSystemLocales({"ja_JP.UTF-8", "ru_RU.UTF-8"});
    EXPECT_EQ(Language::Code(), "ru");
    EXPECT_FALSE(Language::Set("ja"));
    eng::Prefs::SetString(Language::kPrefKey, "ar");  // stored where the font was there
    EXPECT_EQ(Language::Code(), "ru");
    EXPECT_TRUE(eng::Log::Contains("ja is not offered"));

    // The cut font beside the assets is enough.
    {
        std::filesystem::create_directories(root / "fonts");
        // The temporary stream is closed at the end of the statement. One byte is enough, as being
        // offered depends on the font file being there, not on what it holds.
        std::ofstream(root / "fonts/NoSuchCJK.otf") << "x";
    }
    eng::SetAssetRoot(root.path());  // the list is read again
    EXPECT_NE(Language::Find("ja"), nullptr);
    EXPECT_EQ(Language::Find("ar"), nullptr);
    // Put back before `root` goes out of scope and its folder is removed, so the asset root does
    // not name a folder that is gone.
    eng::SetAssetRoot(std::string(PLONK_SOURCE_DIR) + "/assets");
}

TEST_F(Languages, MessagesKeepTheirEnglishAndShowTheirTranslation) {
    // The messages are built once, before any language is set, and shown in each one below: the
    // translation is looked up when Shown is called, so a message that is kept follows a change of
    // language.
    const Message score = Message("Your Score : {score}").Arg("score", 42);
    // Plural fills {n} from its count without an Arg. The count also picks the form: English has
    // "coins" for 3 and "coin" for 1, while Russian takes its middle form for 3.
    const Message stake =
        Message::Plural("The {n} coin you staked on this level will be lost.",
                        "The {n} coins you staked on this level will be lost.", 3);
    const Message one = Message::Plural("The {n} coin you staked on this level will be lost.",
                                        "The {n} coins you staked on this level will be lost.", 1);
    EXPECT_EQ(score.English(), "Your Score : 42");
    EXPECT_EQ(stake.English(), "The 3 coins you staked on this level will be lost.");
    EXPECT_EQ(one.English(), "The 1 coin you staked on this level will be lost.");
    struct Case {
        const char* code;
        std::string score, stake;
    } cases[] = {
        {"en", "Your Score : 42", "The 3 coins you staked on this level will be lost."},
        {"de", "Deine Punkte: 42",
         "Die 3 Münzen, die du auf dieses Level gesetzt hast, sind dann verloren."},
        {"ru", "Твои очки: 42", "3 монеты, поставленные на этот уровень, будут потеряны."},
        {"ar", "نقاطك: 42", "ستخسر 3 عملات راهنت بها على هذه المرحلة."},
        {"ja", "スコア：42", "このレベルに賭けた3コインは失われます。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(Language::Set(c.code));
        EXPECT_EQ(score.Shown(), c.score);
        EXPECT_EQ(stake.Shown(), c.stake);
        EXPECT_EQ(score.English(), "Your Score : 42") << "the English stays what it was";
    }
    ASSERT_TRUE(Language::Set("ar"));
    // Two has a form of its own, whose text names the pair without a digit: a translation may
    // leave {n} out.
    EXPECT_EQ(Message::Plural("The {n} coin you staked on this level will be lost.",
                              "The {n} coins you staked on this level will be lost.", 2)
                  .Shown(),
              "ستخسر العملتين اللتين راهنت بهما على هذه المرحلة.")
        << "Arabic's dual";
}

TEST_F(Languages, ThePseudoLanguageIsLongerAccentedAndKeepsPlaceholders) {
    ASSERT_TRUE(Language::Set("qps"));
    struct Case {
        const char* english;
    } cases[] = {{"Play"}, {"Your Score : {score}"}, {"Watch video and earn 100 coins"}};
    for (const Case& c : cases) {
        const std::string shown = Language::Translate(c.english);
        const std::u32string points = eng::Utf8ToUtf32(shown),
                             english = eng::Utf8ToUtf32(c.english);
        // The brackets mark both ends of a text, so one that is cut off on the screen shows it.
        EXPECT_EQ(points.front(), U'[') << shown;
        EXPECT_EQ(points.back(), U']') << shown;
        // Counted in code points, because accented letters take several bytes in UTF-8 and would
        // make any text look longer. The text must grow by about two fifths, rounded down: "Play"
        // needs 4 * 14 / 10 = 5, the 20 of "Your Score : {score}" need 28.
        EXPECT_GE(points.size(), english.size() * 14 / 10) << shown;
        std::string bare = shown;  // without its placeholders
        // A placeholder's name has to stay in plain letters to be filled in, so each one is cut
        // out, braces included, before the search for unaccented letters.
        for (std::size_t at; (at = bare.find('{')) != std::string::npos;)
            bare.erase(at, bare.find('}', at) - at + 1);
        // Going byte by byte is enough: the bytes of a multi-byte UTF-8 character all lie outside
        // ASCII, so none can pass for a plain letter.
        for (char ch : bare) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << shown;
    }
    EXPECT_NE(Language::Translate("Your Score : {score}").find("{score}"), std::string::npos);
    EXPECT_EQ(Message("Your Score : {score}").Arg("score", 7).Shown().find("{score}"),
              std::string::npos);
    EXPECT_EQ(Language::Translate("300"), "300") << "a number is no text to translate";
}

// The first one set of LC_ALL, LC_MESSAGES and LANG gives the locale, and the entries of LANGUAGE
// go before it. With "nl:it" and a Spanish LANG the list is nl, it, es_ES.UTF-8; Dutch has no
// catalog, so Italian is chosen.
TEST_F(Languages, TheEnvironmentIsReadTheWayGettextReadsIt) {
    struct Case {
        // A null pointer stands for a variable that is not set.
        const char *language, *lcAll, *lcMessages, *lang;
        std::vector<std::string> locales;
        const char* code;
    } cases[] = {
        {nullptr, nullptr, nullptr, "de_AT.UTF-8", {"de_AT.UTF-8"}, "de"},
        {"fr:it", nullptr, nullptr, "es_ES.UTF-8", {"fr", "it", "es_ES.UTF-8"}, "fr"},
        {"nl:it", nullptr, nullptr, "es_ES.UTF-8", {"nl", "it", "es_ES.UTF-8"}, "it"},
        {nullptr, "ru_RU.UTF-8", "ja_JP.UTF-8", "es_ES.UTF-8", {"ru_RU.UTF-8"}, "ru"},
        {nullptr, nullptr, "ja_JP.UTF-8", "es_ES.UTF-8", {"ja_JP.UTF-8"}, "ja"},
        // LANGUAGE counts only with a locale set, and C is none.
        {"fr", nullptr, nullptr, "C", {"C"}, ""},
        {"fr", nullptr, nullptr, nullptr, {}, ""},
    };
    // In the same order as `values` in the loop below, which pairs the two by index.
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Copied into strings, since the pointers from getenv may not survive the changes made below.
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* n : names)
        if (const char* v = std::getenv(n)) kept.emplace_back(n, v);
    for (const Case& c : cases) {
        const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 4; ++i) {
            if (values[i])
                SetEnv(names[i], values[i]);
            else
                UnsetEnv(names[i]);
        }
        const auto locales = Language::EnvironmentLocales();
        // EXPECT, not ASSERT: a failing case must not leave the test before the environment is
        // restored.
        EXPECT_EQ(locales, c.locales);
        EXPECT_EQ(Language::Match(locales), c.code);
    }
    // All four are removed first, so that a variable that was not set before the test is not set
    // after it either.
    for (const char* n : names) UnsetEnv(n);
    for (const auto& [n, v] : kept) SetEnv(n.c_str(), v.c_str());
}

TEST(Unicode, Utf8RoundTripsAndBadBytesReadAsReplacements) {
    // One character or more of each UTF-8 length, from one byte to four.
    const std::string text = "aé日本😀";
    EXPECT_EQ(eng::Utf8ToUtf32(text), U"aé日本😀");
    EXPECT_EQ(eng::Utf32ToUtf8(eng::Utf8ToUtf32(text)), text);
    // The literal is split because a hex escape takes every hex digit that follows: "\xffb" would
    // be read as one escape.
    EXPECT_EQ(eng::Utf8ToUtf32("a\xff"
                               "b"),
              U"a\uFFFDb");
    // The first two bytes of a three-byte character. Each undecodable byte becomes a replacement
    // of its own, so two come out here, and three for the surrogate below.
    EXPECT_EQ(eng::Utf8ToUtf32("\xe6\x97"), U"\uFFFD\uFFFD") << "cut short";
    EXPECT_EQ(eng::Utf8ToUtf32("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD") << "a surrogate";
}

}  // namespace
