/*
 * Checks the reader of the script language without running a game. Text goes into ParseScript,
 * which gives back either a script holding its commands or an error with a line number and
 * message. Single commands pass through the ParseOne helper and are compared field by field, and
 * rejected text is matched against whole messages in a table. The closing tests cover limits on
 * points, the length of echoed input, the memory a long script holds and loading from a path.
 */
#include "app/script.h"

#include <tuple>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "tests/support/heap_use.h"

namespace {

using app::Command;
using app::CompareOp;
using app::ParseScript;
using app::ScriptValue;
using K = Command::Kind;

// Reads a line that must hold exactly one command and returns that command by value, so it
// outlives the parse result. On failure the test is marked as failed and an empty Command comes
// back, because ASSERT cannot be used in a function that returns a value.
Command ParseOne(const std::string& line) {
    auto r = ParseScript(line, "t.txt");
    // The message is looked up only when this check fails, which is just when an error is there to
    // read.
    EXPECT_FALSE(r.error) << r.error->message;
    if (!r.script || r.script->commands.size() != 1) {
        ADD_FAILURE() << "expected one command from: " << line;
        return {};
    }
    return r.script->commands[0];
}

TEST(ScriptParser, CommentsAndBlankLinesKeepLineNumbers) {
    auto r = ParseScript("# start\n\n   \nwait 1 # a second\nframes 3\r\n", "t.txt");
    ASSERT_TRUE(r.script);
    ASSERT_EQ(r.script->commands.size(), 2u);
    EXPECT_EQ(r.script->commands[0].line, 4);
    EXPECT_EQ(r.script->commands[0].source, "wait 1 # a second");
    EXPECT_EQ(r.script->commands[1].line, 5);
    EXPECT_EQ(r.script->commands[1].count, 3);
}

TEST(ScriptParser, PointerAndTime) {
    auto w = ParseOne("wait 0.5");
    EXPECT_EQ(w.kind, K::Wait);
    EXPECT_DOUBLE_EQ(w.seconds, 0.5);

    auto p = ParseOne("press 640 -10.5");
    EXPECT_EQ(p.kind, K::Press);
    EXPECT_FLOAT_EQ(p.point.x, 640);
    EXPECT_FLOAT_EQ(p.point.y, -10.5f);
    EXPECT_EQ(ParseOne("wmove -3 1.25").kind, K::WMove);
    EXPECT_EQ(ParseOne("release").kind, K::Release);
    EXPECT_EQ(ParseOne("back").kind, K::Back);

    // resize has no fields of its own: the width travels in point.x and the height in point.y.
    auto r = ParseOne("resize 1280 500");
    EXPECT_EQ(r.kind, K::Resize);
    EXPECT_FLOAT_EQ(r.point.x, 1280);
    EXPECT_FLOAT_EQ(r.point.y, 500);

    // 2024 is a leap year, so the 29th is accepted. The table of bad lines has the same day in
    // 2023, which is refused.
    auto c = ParseOne("clock 2024-02-29T23:59:58");
    EXPECT_EQ(c.kind, K::Clock);
    EXPECT_EQ(c.clock.year, 2024);
    EXPECT_EQ(c.clock.day, 29);
    EXPECT_EQ(c.clock.second, 58);
}

TEST(ScriptParser, NumberForms) {
    // The first row spells out the pair type, and the braced rows after it take theirs from it.
    for (auto [text, seconds] : {std::pair{"wait +1.5", 1.5},
                                 {"wait .25", 0.25},
                                 {"wait 2e-1", 0.2},
                                 {"wait 3E+1", 30.0},
                                 {"wait 007", 7.0}}) {
        SCOPED_TRACE(text);
        EXPECT_DOUBLE_EQ(ParseOne(text).seconds, seconds);
    }
    EXPECT_FLOAT_EQ(ParseOne("press 1e2 -.5").point.y, -0.5f);
}

TEST(ScriptParser, ClickAndCall) {
    auto k = ParseOne("click \"Canvas/Start Screen/CloseBtn\"");
    EXPECT_EQ(k.kind, K::Click);
    EXPECT_EQ(k.path, "Canvas/Start Screen/CloseBtn");

    auto c = ParseOne("call MenuHandler.Level 12");
    EXPECT_EQ(c.type, "MenuHandler");
    EXPECT_EQ(c.member, "Level");
    EXPECT_TRUE(c.hasArg);
    // The argument stays text here, even when it looks like a number. Whether it suits the
    // operation is settled when the call runs.
    EXPECT_EQ(c.arg, "12");

    // After C++ has read the literal, the script holds "say \"hi\"". The parser then drops the
    // outer quotes and turns each \" into a plain quote.
    auto q = ParseOne("call Sharer.Share \"say \\\"hi\\\"\"");
    EXPECT_EQ(q.arg, "say \"hi\"");
    EXPECT_FALSE(ParseOne("call StackManager.BackBtnPress").hasArg);
}

// Names are turned into SDL codes while parsing and kept in count, with down or up in word. Letter
// case does not matter in "leftx" or "enter", and "a" and "South" are two names for one button.
TEST(ScriptParser, PadAndKeys) {
    auto r = app::ParseScript(
        "pad button a down\npad button South up\npad axis leftx -0.5\nkey Space down\n"
        "key enter up\nexpect focus Menu/Play\nexpect focus none\n",
        "t");
    ASSERT_TRUE(r.script) << r.error->message;
    const auto& c = r.script->commands;
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].kind, K::PadButton);
    EXPECT_EQ(c[0].count, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(c[0].word, "down");
    EXPECT_EQ(c[1].count, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(c[1].word, "up");
    EXPECT_EQ(c[2].kind, K::PadAxis);
    EXPECT_EQ(c[2].count, SDL_CONTROLLER_AXIS_LEFTX);
    // An axis keeps its position in value, since count already holds which axis it is.
    EXPECT_EQ(c[2].value.number, -0.5);
    EXPECT_EQ(c[3].kind, K::Key);
    EXPECT_EQ(c[3].count, SDLK_SPACE);
    EXPECT_EQ(c[4].count, SDLK_RETURN);
    EXPECT_EQ(c[5].kind, K::ExpectFocus);
    EXPECT_EQ(c[5].path, "Menu/Play");
    // "none" goes into word and not into path, so it cannot be taken for an object of that name.
    EXPECT_EQ(c[6].word, "none");
}

// The quotes decide the kind: 1000 is a number, while "7" remains text although it has only
// digits.
TEST(ScriptParser, PrefValuesKeepTheirKind) {
    auto i = ParseOne("pref Vombleton 1000");
    EXPECT_EQ(i.value.kind, ScriptValue::Kind::Number);
    EXPECT_TRUE(i.value.isWhole);
    EXPECT_EQ(i.value.number, 1000);
    auto s = ParseOne("pref Level \"7\"");
    EXPECT_EQ(s.value.kind, ScriptValue::Kind::Text);
    EXPECT_EQ(s.value.text, "7");
}

TEST(ScriptParser, ExpectForms) {
    auto f = ParseOne("expect GameManager.CurrentGameState == Won");
    EXPECT_EQ(f.kind, K::ExpectField);
    EXPECT_EQ(f.type, "GameManager");
    EXPECT_EQ(f.member, "CurrentGameState");
    // Won has no quotes and is no number, so it is kept as a Word, the form used for names such as
    // enum values.
    EXPECT_EQ(f.value.kind, ScriptValue::Kind::Word);

    auto n = ParseOne("expect SlingShot.ThrowSpeed >= 4.5");
    EXPECT_EQ(n.op, CompareOp::Ge);
    EXPECT_EQ(n.value.kind, ScriptValue::Kind::Number);

    auto o = ParseOne("expect object Confirmation/Content missing");
    EXPECT_EQ(o.kind, K::ExpectObject);
    EXPECT_EQ(o.word, "missing");

    // Inside quotes a # belongs to the text. Outside them it would start a comment and cut the
    // line short.
    auto t = ParseOne("expect text Coins/Label == \"300 # coins\"");
    EXPECT_EQ(t.kind, K::ExpectText);
    EXPECT_EQ(t.value.text, "300 # coins");

    auto p = ParseOne("expect pref HighScore != 0");
    EXPECT_EQ(p.kind, K::ExpectPref);
    EXPECT_EQ(p.op, CompareOp::Ne);

    auto l = ParseOne("expect log \"Pool is empty!\"");
    EXPECT_EQ(l.kind, K::ExpectLog);
    EXPECT_EQ(l.value.text, "Pool is empty!");
}

// One script that must be refused, with the line to blame and the whole message after the prefix.
struct BadLine {
    std::string script;
    int line;
    std::string message;  // after "t.txt:LINE: "
};

void PrintTo(const BadLine& b, std::ostream* os) {
    *os << testing::PrintToString(b.script);
}

class BadScript : public testing::TestWithParam<BadLine> {};

TEST_P(BadScript, FailsNamingTheLine) {
    const auto& c = GetParam();
    auto r = ParseScript(c.script, "t.txt");
    ASSERT_TRUE(r.error);
    // A failed parse gives no script, not even the good lines before the fault, so a caller cannot
    // run half of it.
    EXPECT_FALSE(r.script);
    EXPECT_EQ(r.error->line, c.line);
    // The full message is compared, so a change of wording in the parser has to be made in the
    // table too.
    EXPECT_EQ(r.error->message, "t.txt:" + std::to_string(c.line) + ": " + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadScript,
    testing::Values(
        BadLine{"wait 1\n\npres 1 2\n", 3, "unknown command 'pres'"},
        BadLine{"wait\n", 1, "'wait' needs a number of seconds"},
        BadLine{"wait soon\n", 1, "'wait' needs a number of seconds, got 'soon'"},
        BadLine{"wait -1\n", 1, "'wait' cannot be negative"},
        BadLine{"wait ++1", 1, "'wait' needs a number of seconds, got '++1'"},
        BadLine{"wait 0x10", 1, "'wait' needs a number of seconds, got '0x10'"},
        BadLine{"wait inf", 1, "'wait' needs a number of seconds, got 'inf'"},
        BadLine{"wait 1e400", 1, "'wait' needs a number of seconds, got '1e400'"},
        BadLine{"wait 1e-400", 1, "'wait' needs a number of seconds, got '1e-400'"},
        BadLine{"wait 1.5e", 1, "'wait' needs a number of seconds, got '1.5e'"},
        BadLine{"frames 2.5", 1, "'frames' needs a whole number of frames"},
        BadLine{"press 10\n", 1, "'press' needs X and Y"},
        BadLine{"resize 1280\n", 1, "'resize' needs a width and a height in pixels"},
        BadLine{"resize 1280 50.5\n", 1, "'resize' needs a width and a height in pixels"},
        BadLine{"resize 1280 10\n", 1, "'resize' sides must be from 64 to 8192 pixels"},
        BadLine{"move 1 y", 1, "'move' needs X and Y, got 'y'"},
        BadLine{"release now", 1, "'release' takes nothing after it"},
        BadLine{"click\n", 1, "'click' needs an object path"},
        BadLine{"click Canvas//Btn", 1, "bad object path 'Canvas//Btn'"},
        BadLine{"call Back", 1, "'call' needs Type.Operation, got 'Back'"},
        BadLine{"call A.B 1 2", 1, "'call' needs Type.Operation and at most one argument"},
        BadLine{"clock 2023-02-29T00:00:00", 1,
                "'clock' needs a time as YYYY-MM-DDTHH:MM:SS: '2023-02-29T00:00:00': no such date"},
        BadLine{"pref Coins lots", 1,
                "'pref' value must be a whole number or \"text\", got 'lots'"},
        BadLine{"pref Coins 1.5", 1, "'pref' value must be a whole number or \"text\", got '1.5'"},
        BadLine{"ads maybe", 1, "'ads' needs ready, none or fail, got 'maybe'"},
        BadLine{"video", 1, "'video' needs watch or skip"},
        BadLine{"remote Version new", 1, "'remote' value must be a number, got 'new'"},
        BadLine{"expect A.B = 3", 1, "bad OP '=' (use == != < > <= >=)"},
        BadLine{"expect A.B < Won", 1, "'<' needs a number, got 'Won'"},
        BadLine{"expect AB == 3", 1, "'expect' needs Type.Field OP VALUE, got 'AB'"},
        BadLine{"expect object Panel shown", 1,
                "'expect object' needs active, inactive or missing, got 'shown'"},
        BadLine{"expect text Label == Hello", 1, "'expect text' needs the text in quotes"},
        BadLine{"expect text Label > \"a\"", 1, "'expect text' compares with == or !="},
        BadLine{"expect log Pool", 1, "'expect log' needs the text in quotes"},
        BadLine{"expect pref Coins", 1, "'expect pref' needs KEY OP VALUE"},
        BadLine{"wait 1\nexpect log \"open", 2, "unterminated quote"},
        BadLine{"click \"a\"b", 1, "text after a closing quote"},
        BadLine{"click a\"b\"", 1, "a quote inside a word"},
        BadLine{"\"wait\" 1", 1, "a command cannot be quoted"},
        BadLine{"dump", 1, "'dump' needs a file name"},
        BadLine{"pad a down", 1, "'pad' needs button NAME down|up or axis NAME VALUE"},
        BadLine{"pad button z down", 1, "unknown pad button 'z'"},
        BadLine{"pad button a pressed", 1, "'pad button' needs down or up, got 'pressed'"},
        BadLine{"pad axis leftz 1", 1, "unknown pad axis 'leftz'"},
        BadLine{"pad axis leftx 1.5", 1, "'pad axis' needs a value from -1 to 1, got '1.5'"},
        BadLine{"key Blah down", 1, "unknown key 'Blah'"},
        BadLine{"key Space", 1, "'key' needs NAME down|up"},
        BadLine{"expect focus", 1, "'expect focus' needs PATH or none"},
        BadLine{"wait 1e300", 1, "'wait' is at most 86400 seconds, got '1e300'"},
        BadLine{"frames 99999999999", 1, "'frames' is at most 5184000, got '99999999999'"},
        BadLine{"frames 1\npress 3000000000 0", 2,
                "'press' X and Y are from -100000 to 100000 pixels, got '3000000000'"},
        BadLine{"move 5 -100000.5", 1,
                "'move' X and Y are from -100000 to 100000 pixels, got '-100000.5'"},
        BadLine{"wpress 1e12 0", 1,
                "'wpress' X and Y are from -10000 to 10000 world units, got '1e12'"},
        BadLine{"wmove 0 -2e9", 1,
                "'wmove' X and Y are from -10000 to 10000 world units, got '-2e9'"}));

// Points as far out as the limits still read: a drag may leave the screen.
TEST(ScriptParser, PointsUpToTheLimitsRead) {
    // The limits themselves are allowed, on both sides and in exponent form: -1e4 passes for
    // wmove, while the table refuses -100000.5 for move.
    for (auto [line, x, y] : {std::tuple{"press 100000 -100000", 100000.f, -100000.f},
                              {"move -100000 1e5", -100000.f, 100000.f},
                              {"wmove 10000 -1e4", 10000.f, -10000.f}}) {
        SCOPED_TRACE(line);
        auto c = ParseOne(line);
        EXPECT_FLOAT_EQ(c.point.x, x);
        EXPECT_FLOAT_EQ(c.point.y, y);
    }
}

// What a bad line echoes stays readable: control characters escaped, a huge
// token cut short with its size.
TEST(ScriptParser, BadLineEchoIsCutAndEscaped) {
    // The length is passed because the text contains a NUL: built from the bare literal, the
    // string would end 11 characters in.
    auto nul = ParseScript(std::string("frames 1\npr\0es\x1b 1 2\n", 19), "t.txt");
    ASSERT_TRUE(nul.error);
    EXPECT_EQ(nul.error->message, "t.txt:2: unknown command 'pr\\x00es\\x1b'");

    // 10 << 20 is 10485760, the size the shortened message has to report. The huge word is tried
    // as an argument, as the command itself and as the value of a comparison, since each has a
    // message of its own.
    const std::string huge(10 << 20, 'x');
    for (const std::string& script : {"wait " + huge, huge, "expect A.B < " + huge}) {
        auto r = ParseScript(script, "t.txt");
        ASSERT_TRUE(r.error);
        EXPECT_LT(r.error->message.size(), 200u) << r.error->message.substr(0, 300);
        EXPECT_NE(r.error->message.find("... (10485760 bytes)"), std::string::npos)
            << r.error->message.substr(0, 300);
    }
}

// A script of many short lines holds little more than its text: its
// commands are not kept with all their words.
TEST(ScriptParser, ALongScriptOfShortLinesStaysSmall) {
    const auto start = HeapInUse();
    // Without a heap count there is nothing to measure, and the later calls take the value without
    // asking.
    if (!start) GTEST_SKIP() << "no heap count here";
    struct Case {
        std::string line;
        K kind;
    } cases[] = {
        {"back", K::Back},       {"release", K::Release}, {"frames 1", K::Frames},
        {"press 1 2", K::Press}, {"click a", K::Click},   {"call A.B", K::Call},
        {"key A up", K::Key},    {"pref K 1", K::Pref},   {"expect A.B == 1", K::ExpectField}};
    constexpr std::size_t kLines = 100000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text;
        for (std::size_t i = 0; i < kLines; ++i) text += c.line + "\n";
        // Taken after the text is built, so the difference covers what the parse result holds and
        // not the input.
        const std::size_t before = *HeapInUse();
        auto r = ParseScript(text, "t.txt");
        const std::size_t held = *HeapInUse() - before;
        ASSERT_TRUE(r.script) << r.error->message;
        // For "back" the line with its newline is 5 bytes, so the limit is 29 bytes a line, or
        // 2900000 for all of them.
        ASSERT_EQ(r.script->commands.size(), kLines);
        // The text once, and a few words a line to find each in it.
        EXPECT_LT(held, kLines * (text.size() / kLines + 24)) << held / kLines << " bytes a line";
        // The last command shows that the compact form loses nothing: its kind, line number and
        // source must still come out right after 99999 others.
        const Command last = r.script->commands[kLines - 1];
        EXPECT_EQ(last.kind, c.kind);
        EXPECT_EQ(last.line, static_cast<int>(kLines));
        EXPECT_EQ(last.source, c.line);
    }
}

TEST(ScriptFile, MissingFileOrAFolderIsAnError) {
    auto r = app::LoadScript("/nonexistent/script.txt");
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->message.find("cannot open"), std::string::npos);
    // A folder is a separate case with its own message, which starts with the path and has no line
    // number because no line was read.
    auto folder = app::LoadScript("/tmp");
    ASSERT_TRUE(folder.error);
    EXPECT_EQ(folder.error->message, "/tmp: is a folder, not a script file");
}

}  // namespace
