/*
 * Pins down how the command line is read. Each test hands ParseCommandLine a list of words and
 * looks at the single result it returns: exitCode says whether to stop, message what to print and
 * options what to run with. Accepted flags and defaults are read from options, while --help,
 * --version and the rejected rows are judged by exitCode or message. One test also passes an
 * example through ParseScript, so the help text and the script reader stay in step. The tests
 * share no state and can run in any order.
 */
#include "app/cli.h"
#include "app/script.h"

#include <gtest/gtest.h>

namespace {

using app::ParseCommandLine;

TEST(CommandLine, GoodFlagsFillOptions) {
    // The list starts at the first real argument, with no program name in front. Both ways of
    // giving a value are covered: "--seed" "42" as two words and "--frames=0" as one.
    auto r = ParseCommandLine(
        {"--headless",      "--data-dir", "/tmp/d",   "--scene",         "Score",
         "--seed",          "42",         "--script", "s.txt",           "--frames=0",
         "--screenshot",    "a.png",      "--dump",   "out.json",        "--platform",
         "android",         "--verbose",  "--size",   "1000x720",        "--fixed-step",
         "--reduce-motion", "--lang",     "pt_BR",    "--time-to-spare", "--tap-to-pull"});
    // ASSERT ends the test here when a flag is refused, printing the parser's message instead of a
    // string of mismatched options.
    ASSERT_FALSE(r.exitCode) << r.message;
    const auto& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.scene, "Score");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.dump, "out.json");
    EXPECT_EQ(o.platform, "android");
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.width, 1000);
    EXPECT_EQ(o.height, 720);
    EXPECT_TRUE(o.fixedStep);
    EXPECT_TRUE(o.reduceMotion);
    EXPECT_EQ(o.lang, "pt_BR");
    EXPECT_TRUE(o.timeToSpare);
    EXPECT_TRUE(o.tapToPull);
}

TEST(CommandLine, DefaultsWithNoArguments) {
    auto r = ParseCommandLine(std::vector<std::string>{});
    ASSERT_FALSE(r.exitCode);
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.fixedStep);
    EXPECT_FALSE(r.options.reduceMotion);
    EXPECT_FALSE(r.options.timeToSpare);
    EXPECT_FALSE(r.options.tapToPull);
    EXPECT_FALSE(r.options.seed);
    EXPECT_FALSE(r.options.frames);
    // scene has to convert to bool as well as compare with a string, so "not given" can be told
    // from any name the user typed.
    EXPECT_FALSE(r.options.scene);
    EXPECT_EQ(r.options.platform, "linux");
    EXPECT_FALSE(r.options.verbose);
    EXPECT_EQ(r.options.width, 1280);
    EXPECT_EQ(r.options.height, 720);
}

TEST(CommandLine, HelpPrintsUsageAndExitsZero) {
    // --help wins from any place in the list: the flag before it does no harm, and --bogus after
    // it, an error on its own, is not reported.
    auto r = ParseCommandLine({"--headless", "--help", "--bogus"});
    ASSERT_EQ(r.exitCode, app::kExitOk);
    EXPECT_NE(r.message.find("--script FILE"), std::string::npos);
    EXPECT_NE(r.message.find("Exit status"), std::string::npos);
}

// Every script command has its line, with its arguments, and the quoting
// rule for paths and texts with spaces is stated.
TEST(CommandLine, HelpListsEveryScriptCommandAndTheQuotingRule) {
    const std::string help = ParseCommandLine({"--help"}).message;
    // The spaces are part of each match. With two in front, "  press X Y " cannot be satisfied by
    // the wpress line, where a 'w' stands before the word.
    for (const char* line : {"  wait S ",
                             "  frames N ",
                             "  press X Y ",
                             "move X Y ",
                             "  wpress X Y ",
                             "wmove X Y ",
                             "  release ",
                             "  back ",
                             "  click PATH ",
                             "  call Type.Operation [ARG] ",
                             "  clock YYYY-MM-DDTHH:MM:SS ",
                             "  pref KEY VALUE ",
                             "  ads ready|none|fail ",
                             "  video watch|skip ",
                             "  remote KEY NUMBER ",
                             "  resize W H ",
                             "  expect Type.Field OP VALUE ",
                             "  expect object PATH active|inactive|missing",
                             "  expect text PATH == \"TEXT\" ",
                             "  expect pref KEY OP VALUE ",
                             "  expect log \"TEXT\" ",
                             "  screenshot FILE ",
                             "dump FILE "})
        EXPECT_NE(help.find(line), std::string::npos) << "no line '" << line << "'";
    EXPECT_NE(help.find("goes in double quotes"), std::string::npos);
    // The example of the rule is a script line that reads.
    auto parsed = app::ParseScript("click \"WinningScreen/Content/Panel/Watch Ad\"\n", "help");
    // Must hold before the next line, which looks inside the script and takes its first command.
    ASSERT_TRUE(parsed.script.has_value());
    // The quotes are gone and the space is kept. Without them "Ad" would be a second word after
    // the path.
    EXPECT_EQ(parsed.script->commands[0].path, "WinningScreen/Content/Panel/Watch Ad");
}

TEST(CommandLine, VersionPrintsTheVersionAndExitsZero) {
    auto r = ParseCommandLine({"--version", "--bogus"});
    ASSERT_EQ(r.exitCode, app::kExitOk);
    EXPECT_TRUE(r.message.starts_with("plonkaroo ")) << r.message;
    // Looks for a digit somewhere and not for a set number, so raising the version does not break
    // the test.
    EXPECT_NE(r.message.find_first_of("0123456789"), std::string::npos) << r.message;
    EXPECT_NE(ParseCommandLine({"--help"}).message.find("--version"), std::string::npos);
}

struct BadCase {
    std::vector<std::string> args;
    std::string mentions;  // the message must name this
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadCase's namespace. A
// failing row is then shown by its arguments.
void PrintTo(const BadCase& b, std::ostream* os) {
    *os << testing::PrintToString(b.args);
}

class BadCommandLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, ExitsTwoNamingTheFlag) {
    auto r = ParseCommandLine(GetParam().args);
    ASSERT_EQ(r.exitCode, app::kExitBadInput);
    EXPECT_NE(r.message.find(GetParam().mentions), std::string::npos) << r.message;
}

// Neighbouring rows part cases that look alike. "--dump" at the end has no value, while "--scene="
// has an empty one. Seed "-3" is not a whole number to the parser, but frames "-1" is one and gets
// its own message. "1280x-5" fails on its form, "10x720" only on the range that starts at 64.
// "de-DE" is refused for its hyphen form, where "pt_BR" above is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLine,
    testing::Values(BadCase{{"--fullscreen"}, "unknown option '--fullscreen'"},
                    BadCase{{"-x"}, "unknown option '-x'"},
                    BadCase{{"level1"}, "unexpected argument 'level1'"},
                    BadCase{{"--headless", "--seed"}, "'--seed' needs a value"},
                    BadCase{{"--dump"}, "'--dump' needs a value"},
                    BadCase{{"--scene="}, "'--scene' needs a non-empty value"},
                    BadCase{{"--seed", "abc"}, "'--seed' needs a whole number"},
                    BadCase{{"--seed", "-3"}, "'--seed' needs a whole number"},
                    BadCase{{"--seed", "12x"}, "got '12x'"},
                    BadCase{{"--frames", "ten"}, "'--frames' needs a whole number"},
                    BadCase{{"--frames", "1.5"}, "'--frames' needs a whole number"},
                    BadCase{{"--frames", "-1"}, "'--frames' cannot be negative"},
                    BadCase{{"--platform", "ios"}, "'--platform' must be linux or android"},
                    BadCase{{"--headless=yes"}, "'--headless' takes no value"},
                    BadCase{{"--verbose=1"}, "'--verbose' takes no value"},
                    BadCase{{"--size", "1280"}, "'--size' needs WIDTHxHEIGHT"},
                    BadCase{{"--size", "1280x-5"}, "'--size' needs WIDTHxHEIGHT"},
                    BadCase{{"--size", "10x720"}, "'--size' sides must be from 64"},
                    BadCase{{"--size", "99999x720"}, "'--size' sides must be from 64"},
                    BadCase{{"--fixed-step=1"}, "'--fixed-step' takes no value"},
                    BadCase{{"--reduce-motion=1"}, "'--reduce-motion' takes no value"},
                    BadCase{{"--lang"}, "'--lang' needs a value"},
                    BadCase{{"--lang", "de-DE"}, "'--lang' needs a language code"},
                    BadCase{{"--lang", "../../etc"}, "got '../../etc'"},
                    BadCase{{"--time-to-spare=1"}, "'--time-to-spare' takes no value"},
                    BadCase{{"--tap-to-pull=1"}, "'--tap-to-pull' takes no value"}));

}  // namespace
