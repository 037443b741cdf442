// Choosing the language as a player does: the settings panel's Language
// button with the pad, the keys and the pointer, --lang, the script's lang;
// the choice is stored and shows at once, also on texts the game wrote with
// numbers in them. Whole headless runs of the shipped game.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/env.h"
#include "tests/support/game_run.h"

namespace {

using namespace game_run;

// Runs the game headless on short scripts and reads the dumps they leave, to check that a chosen
// language is stored and reaches the labels. Pad and Key build script text and Shown reads a label
// back, so a test first joins one script, plays it, and only then looks at its named dumps. A
// label carries two strings: "text", which stays English, and "shown", the translation on screen.
// The tests compare the two to prove that switching language never overwrites the source text.
std::string Pad(const std::string& name) {
    return "pad button " + name + " down\npad button " + name + " up\nframes 1\n";
}
std::string Key(const std::string& name) {
    return "key " + name + " down\nkey " + name + " up\nframes 1\n";
}

// A missing label gives a message with its path instead of a null dereference, so the comparison
// fails with the path in its output and the test goes on.
std::string Shown(const Json& dump, const std::string& path) {
    const Json* t = Comp(Obj(dump, path), "Text");
    return t ? (*t)["shown"].get<std::string>() : "(no label at " + path + ")";
}

constexpr const char* kButton = "Canvas/Menu/SettingPanel/Content/Language";

TEST(LanguageChoice, TheSettingsButtonStepsThroughTheListByPadKeysAndPointer) {
    GameRun run("0");
    // The wait lets the panel open before the pad moves. The focus check proves that the presses
    // below land on the Language button and not on a neighbour.
    std::string s = "frames 30\nclick Canvas/Menu/SettingsButton\nwait 1.2\n" + Pad("dpdown") +
                    Pad("dpdown") + Pad("dpright") + "expect focus \"" + kButton + "\"\n";
    // Each press moves one language on from the last, so the order of these three lines fixes what
    // the table below expects.
    s += Pad("a") + "frames 1\ndump @pad\n";       // English -> Spanish
    s += Key("Return") + "frames 1\ndump @key\n";  // -> Brazilian Portuguese
    s += std::string("click ") + kButton + "\nframes 1\ndump @pointer\n";  // -> French
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    struct Step {
        const char *dump, *code, *button, *play;
    } steps[] = {{"pad", "es", "Idioma: Español", "Jugar"},
                 {"key", "pt_BR", "Idioma: Português (Brasil)", "Jogar"},
                 {"pointer", "fr", "Langue : Français", "Jouer"}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.dump);
        const Json& d = run.Dump(st.dump);
        EXPECT_EQ(d["prefs"]["Language"], st.code) << "stored";
        EXPECT_EQ(d["language"]["code"], st.code);
        EXPECT_EQ(Shown(d, std::string(kButton) + "/Text"), st.button);
        EXPECT_EQ(Shown(d, "Canvas/Menu/PlayButton/Text"), st.play) << "the menu speaks it at once";
        EXPECT_EQ((*Comp(Obj(d, "Canvas/Menu/PlayButton/Text"), "Text"))["text"], "Play")
            << "the label keeps its English";
    }
}

TEST(LanguageChoice, TheLastOfTheListLeadsBackToEnglish) {
    GameRun run("0");
    // Arabic is the last entry, so a single click must wrap round to English.
    run.lang = "ar";
    std::string s = "frames 30\nclick Canvas/Menu/SettingsButton\nwait 1.2\n";
    s += std::string("click ") + kButton + "\nframes 1\ndump @en\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    EXPECT_EQ(run.Dump("en")["language"]["code"], "en");
    EXPECT_EQ(Shown(run.Dump("en"), std::string(kButton) + "/Text"), "Language: English");
}

TEST(LanguageChoice, TheFlagIsStoredAndKeptByTheNextRun) {
    GameRun run("0");
    run.lang = "de";
    ASSERT_EQ(run.Play("frames 2\ndump @first\n"), app::kExitOk) << run.errors();
    EXPECT_EQ(run.Dump("first")["language"]["code"], "de");
    EXPECT_EQ(run.Dump("first")["language"]["name"], "Deutsch");
    EXPECT_EQ(Shown(run.Dump("first"), "Canvas/Menu/PlayButton/Text"), "Spielen");
    // The same data folder, no flag: the stored choice.
    run.lang.clear();
    // The same GameRun is played twice because the stored choice lives in its data folder; a fresh
    // one would have nothing to read back.
    ASSERT_EQ(run.Play("frames 2\ndump @second\n"), app::kExitOk) << run.errors();
    EXPECT_EQ(run.Dump("second")["language"]["code"], "de");
}

TEST(LanguageChoice, AHeadlessRunSpeaksEnglishWhateverTheMachinesLocale) {
    // Declared outside the block so that the exit status outlives the LANG override, which is
    // needed only while the game runs.
    int status = 0;
    GameRun run("0");
    {
        ScopedEnv lang("LANG", "ja_JP.UTF-8");
        status = run.Play("frames 2\ndump @d\n");
    }
    ASSERT_EQ(status, app::kExitOk) << run.errors();
    EXPECT_EQ(run.Dump("d")["language"]["code"], "en");
    // English here is a default and not a choice, so nothing may be written to the prefs.
    EXPECT_FALSE(run.Dump("d")["prefs"].contains("Language"));
}

TEST(LanguageChoice, TheScriptsLangSwitchesTextsWithNumbersAtOnce) {
    GameRun run("Score");
    std::string s = "wait 21\ndump @en\nlang de\nframes 1\ndump @de\nlang ar\nframes 1\ndump @ar\n";
    ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
    const std::string label = "WinningScreen/Content/Current Score";
    const Json* en = Comp(Obj(run.Dump("en"), label), "Text");
    ASSERT_NE(en, nullptr) << "the result is up";
    const std::string english = (*en)["text"];
    // rfind from position 0 matches only at the start. The prefix is 13 characters long, so "Your
    // Score : 40" leaves "40" for substr(13); the assert stops the test before a shorter text
    // could make substr throw.
    ASSERT_EQ(english.rfind("Your Score : ", 0), 0u) << english;
    const std::string score = english.substr(13);
    EXPECT_EQ(Shown(run.Dump("de"), label), "Deine Punkte: " + score);
    EXPECT_EQ(Shown(run.Dump("ar"), label), "نقاطك: " + score);
    // After two switches the source text is still the English one, number included.
    EXPECT_EQ((*Comp(Obj(run.Dump("ar"), label), "Text"))["text"], english);
}

TEST(LanguageChoice, AnUnknownLanguageIsRefusedByTheFlagAndTheScript) {
    GameRun flag("0");
    flag.lang = "xx";
    EXPECT_EQ(flag.Play("frames 1\n"), app::kExitBadInput);
    EXPECT_NE(flag.errors().find("'--lang' needs one of en, es, pt_BR"), std::string::npos)
        << flag.errors();
    GameRun script("0");
    // A bad flag is refused as bad input, while a bad script line counts as a failed expectation.
    // The script's run still leaves its "end" dump, which shows that the language did not change.
    EXPECT_EQ(script.Play("frames 1\nlang klingon\n"), app::kExitExpectFailed);
    EXPECT_NE(script.errors().find("no language 'klingon'"), std::string::npos) << script.errors();
    EXPECT_EQ(script.Dump("end")["language"]["code"], "en");
}

}  // namespace
