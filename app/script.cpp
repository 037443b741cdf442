/*
 * Turns script text into commands and reports the first bad line with its place. LoadScript reads
 * a file under a size limit and hands the text to ParseScript, which cuts it at newlines and runs
 * each line through Tokenize and LineParser. Parsing stops at the first LineError, which becomes a
 * ScriptError with name and line number. The parsed commands are not kept: Commands stores the
 * text and the position of each good line, and its operator[] parses that line again on request.
 * Parsing a line must therefore depend on nothing but its text and number.
 */
#include "app/script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/cli.h"
#include "engine/input/controls.h"

namespace app {
namespace {

struct Token {
    // Holds the text after unescaping and without the surrounding quotes, so an empty text can
    // only come from "" in the script.
    std::string text;
    // Kept because the parser treats 5 and "5", or none and "none", differently although their
    // texts are equal.
    bool quoted = false;
};

// A bad line: carries the message up to ParseScript, which adds the place.
struct LineError {
    // The reason alone, without script name or line number, since the code that throws it knows
    // neither.
    std::string message;
};

// Script text as messages show it: control characters escaped, at most
// `limit` characters, so a line of NUL bytes or a 10 MB token stays readable.
std::string Shown(std::string_view s, std::size_t limit = 60) {
    // The limit is tested before each byte is added, so an escape begun at 59 characters still
    // ends whole, at 63. The byte count added after a cut is that of the full input, not of the
    // part shown.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    std::size_t i = 0;
    for (; i < s.size() && out.size() < limit; ++i) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would count
        // as control characters and give negative indexes into kHex. As unsigned values they pass
        // through unescaped.
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            // High half first: byte 0x1b gives 1 and then 11, shown as \x1b.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i < s.size()) out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

std::string Trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r");
    // Text of nothing but blanks has no first character to keep, and the substr below would start
    // at npos.
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// Splits on blanks; "..." is one token with \" and \\ escapes; '#' outside
// quotes ends the line.
std::vector<Token> Tokenize(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char ch = line[i];
        // The carriage return counts as a blank, so lines ending in CR LF read like those ending
        // in LF.
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            ++i;
            continue;
        }
        if (ch == '#') break;
        Token t;
        if (ch == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                t.text += c;
            }
            if (!closed) throw LineError{"unterminated quote"};
            // A closing quote must be followed by a blank, a comment or the end of the line, so
            // "a"b is refused instead of becoming two tokens.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                line[i] != '#')
                throw LineError{"text after a closing quote"};
        } else {
            // A '#' ends the line only where a token would start; inside a word it is plain text,
            // so a#b is one token.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') throw LineError{"a quote inside a word"};
                t.text += line[i++];
            }
        }
        out.push_back(std::move(t));
    }
    return out;
}

// A decimal number: an optional sign, digits with an optional point, an
// optional exponent; no spaces, hexadecimal or words ("inf"). Read with
// strtod (the game keeps the "C" locale), since the browser build's C++
// library has no floating-point from_chars.
bool ToNumber(const std::string& s, double& out) {
    // Steps over one leading plus, so +5 is read from the 5, while ++5 and a lone + are refused.
    // An empty string fails the size test before s[b] is read.
    std::size_t b = (!s.empty() && s[0] == '+') ? 1 : 0;
    if (b == s.size() || s[b] == '+' || s.find_first_not_of("0123456789.eE+-", b) != s.npos)
        return false;
    char* end = nullptr;
    errno = 0;
    // Written even when the result is false: for 1-2 the characters pass the filter, strtod stops
    // after the 1, and out is 1 although the end test then refuses the text. Callers must go by
    // the result and not by out.
    out = std::strtod(s.c_str() + b, &end);
    // Too small to tell from zero is out of range, as from_chars has it.
    return end == s.c_str() + s.size() && std::isfinite(out) && !(errno == ERANGE && out == 0);
}

// Looks at the spelling, not the value: -12 is whole, while +12, 12.0 and 1e3 are not, although
// ToNumber accepts them. The size of the number is not checked, so a caller that stores it in an
// integer must test for overflow.
bool IsWhole(const std::string& s) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Quotes decide before the content does, so "5" is Text and 5 is a Number. The text is kept for
// all three kinds, which lets error messages show what was typed. For a Word, number may hold a
// partly read value and means nothing.
ScriptValue ToValue(const Token& t) {
    ScriptValue v;
    v.text = t.text;
    if (t.quoted) {
        v.kind = ScriptValue::Kind::Text;
    } else if (ToNumber(t.text, v.number)) {
        v.kind = ScriptValue::Kind::Number;
        v.isWhole = IsWhole(t.text);
    } else {
        v.kind = ScriptValue::Kind::Word;
    }
    return v;
}

// Compares the whole token, so an operator needs blanks around it: in a line with a==5 the three
// parts are one word.
std::optional<CompareOp> ToOp(std::string_view s) {
    if (s == "==") return CompareOp::Eq;
    if (s == "!=") return CompareOp::Ne;
    if (s == "<") return CompareOp::Lt;
    if (s == ">") return CompareOp::Gt;
    if (s == "<=") return CompareOp::Le;
    if (s == ">=") return CompareOp::Ge;
    return std::nullopt;
}

// Checks one line's tokens and fills a Command from them. The token list must not be empty, since
// Parse reads the first one unchecked; ParseLine sees to that.
class LineParser {
  public:
    LineParser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    Command Parse() {
        Command c;
        const std::string& name = t_[0].text;
        if (t_[0].quoted) throw LineError{"a command cannot be quoted"};
        name_ = name;
        using K = Command::Kind;
        if (name == "wait") {
            // The count comes before anything reads t_[1], and the other branches keep this order
            // too: Number, Path and the other helpers index the tokens without a bounds check.
            Count(1, "'wait' needs a number of seconds");
            c.kind = K::Wait;
            c.seconds = Number(1, "'wait' needs a number of seconds");
            if (c.seconds < 0) throw LineError{"'wait' cannot be negative"};
            if (c.seconds > kMaxWaitSeconds)
                throw LineError{"'wait' is at most " +
                                std::to_string(static_cast<long long>(kMaxWaitSeconds)) +
                                " seconds, got '" + Shown(t_[1].text) + "'"};
        } else if (name == "frames") {
            Count(1, "'frames' needs a number of frames");
            c.kind = K::Frames;
            const auto& s = t_[1].text;
            if (t_[1].quoted || !IsWhole(s))
                throw LineError{"'frames' needs a whole number of frames"};
            // IsWhole has already proved that the text is digits with an optional minus, so the
            // end pointer p needs no test. A number too long for c.count gives an error code and
            // lands in the message below.
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), c.count);
            if (ec != std::errc() || c.count < 0)
                throw LineError{"'frames' needs a whole number of frames from 0 up"};
            if (c.count > kMaxFrames)
                throw LineError{"'frames' is at most " + std::to_string(kMaxFrames) + ", got '" +
                                Shown(s) + "'"};
        } else if (name == "press" || name == "move" || name == "wpress" || name == "wmove") {
            std::string need = "'" + name + "' needs X and Y";
            Count(2, need);
            c.kind = name == "press"    ? K::Press
                     : name == "move"   ? K::Move
                     : name == "wpress" ? K::WPress
                                        : K::WMove;
            const bool world = c.kind == K::WPress || c.kind == K::WMove;
            const double limit = world ? kMaxWorldPoint : kMaxScreenPoint;
            // Read and compared as doubles, before the conversion to float further down. A value
            // such as 1e300 is thus refused while it is still exact enough to test, and does not
            // reach a cast whose result would be undefined.
            double xy[2] = {Number(1, need), Number(2, need)};
            for (std::size_t i : {1, 2})
                if (std::abs(xy[i - 1]) > limit)
                    throw LineError{"'" + name + "' X and Y are from -" +
                                    std::to_string(static_cast<long long>(limit)) + " to " +
                                    std::to_string(static_cast<long long>(limit)) +
                                    (world ? " world units" : " pixels") + ", got '" +
                                    Shown(t_[i].text) + "'"};
            c.point = {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
        } else if (name == "release" || name == "back" || name == "hide" || name == "show") {
            Count(0, "'" + name + "' takes nothing after it");
            c.kind = name == "release" ? K::Release
                     : name == "back"  ? K::Back
                     : name == "hide"  ? K::Hide
                                       : K::Show;
        } else if (name == "click") {
            Count(1, "'click' needs an object path");
            c.kind = K::Click;
            c.path = Path(1);
        } else if (name == "call") {
            // The one command with an optional argument, so Count, which wants an exact number,
            // does not fit here.
            if (t_.size() != 2 && t_.size() != 3)
                throw LineError{"'call' needs Type.Operation and at most one argument"};
            c.kind = K::Call;
            Dotted(1, "'call' needs Type.Operation", c.type, c.member);
            if (t_.size() == 3) {
                // Tells an argument of "" from no argument, as arg is empty in both cases. Whether
                // the argument was quoted is not recorded: 5 and "5" give the same arg.
                c.hasArg = true;
                c.arg = t_[2].text;
            }
        } else if (name == "clock") {
            Count(1, "'clock' needs a time as YYYY-MM-DDTHH:MM:SS");
            c.kind = K::Clock;
            c.clock = Clock(t_[1].text);
        } else if (name == "pref") {
            Count(2, "'pref' needs a key and a value");
            c.kind = K::Pref;
            c.key = t_[1].text;
            c.value = ToValue(t_[2]);
            // The value must be a whole number or quoted text: 5 and "5" pass as different kinds,
            // while 1.5, +5 and a bare word are refused.
            if (c.value.kind == ScriptValue::Kind::Word ||
                (c.value.kind == ScriptValue::Kind::Number && !c.value.isWhole))
                throw LineError{"'pref' value must be a whole number or \"text\", got '" +
                                Shown(t_[2].text) + "'"};
        } else if (name == "ads") {
            Count(1, "'ads' needs ready, none or fail");
            c.kind = K::Ads;
            c.word = OneOf(1, {"ready", "none", "fail"}, "'ads' needs ready, none or fail");
        } else if (name == "video") {
            Count(1, "'video' needs watch or skip");
            c.kind = K::Video;
            c.word = OneOf(1, {"watch", "skip"}, "'video' needs watch or skip");
        } else if (name == "remote") {
            Count(2, "'remote' needs a key and a number");
            c.kind = K::Remote;
            c.key = t_[1].text;
            c.value = ToValue(t_[2]);
            // Fractions pass here, unlike in 'pref': 0.5 is a valid remote value.
            if (c.value.kind != ScriptValue::Kind::Number)
                throw LineError{"'remote' value must be a number, got '" + Shown(t_[2].text) + "'"};
        } else if (name == "pad") {
            ParsePad(c);
        } else if (name == "key") {
            Count(2, "'key' needs NAME down|up");
            c.kind = K::Key;
            auto k = eng::Controls::KeyFromName(t_[1].text);
            if (!k) throw LineError{"unknown key '" + Shown(t_[1].text) + "'"};
            // The looked-up key goes into count and its name into key, so code that runs the
            // command need not look the name up again.
            c.count = *k;
            c.key = t_[1].text;
            c.word = OneOf(2, {"down", "up"}, "'key' needs down or up");
        } else if (name == "expect") {
            ParseExpect(c);
        } else if (name == "lang") {
            Count(1, "'lang' needs a language code");
            c.kind = K::Lang;
            c.word = t_[1].text;
            if (c.word.empty()) throw LineError{"'lang' needs a language code"};
        } else if (name == "resize") {
            const std::string need = "'resize' needs a width and a height in pixels";
            Count(2, need);
            c.kind = K::Resize;
            for (int i : {1, 2}) {
                const auto& s = t_[i].text;
                // Five characters hold at most 99999, which a float stores exactly. Number below
                // cannot fail after this test. A minus sign still passes here and is left to the
                // range test.
                if (t_[i].quoted || !IsWhole(s) || s.size() > 5) throw LineError{need};
            }
            c.point = {static_cast<float>(Number(1, need)), static_cast<float>(Number(2, need))};
            if (c.point.x < kMinTargetSide || c.point.y < kMinTargetSide ||
                c.point.x > kMaxTargetSide || c.point.y > kMaxTargetSide)
                throw LineError{"'resize' sides must be from " + std::to_string(kMinTargetSide) +
                                " to " + std::to_string(kMaxTargetSide) + " pixels"};
        } else if (name == "drawmap") {
            Count(1, "'drawmap' needs a file name");
            c.kind = K::DrawMap;
            c.path = t_[1].text;
            if (c.path.empty()) throw LineError{"'drawmap' needs a file name"};
        } else if (name == "screenshot" || name == "dump") {
            Count(1, "'" + name + "' needs a file name");
            c.kind = name == "screenshot" ? K::Screenshot : K::Dump;
            c.path = t_[1].text;
            if (c.path.empty()) throw LineError{"'" + name + "' needs a file name"};
        } else {
            throw LineError{"unknown command '" + Shown(name) + "'"};
        }
        return c;
    }

  private:
    // n counts the tokens after the command word, hence the 1 added; both missing and surplus
    // tokens fail.
    void Count(std::size_t n, const std::string& message) const {
        if (t_.size() != n + 1) throw LineError{message};
    }
    // A quoted number is refused, so "5" does not stand in for 5. The message is the start of the
    // error, and the offending token is added to it.
    double Number(std::size_t i, const std::string& message) const {
        double v = 0;
        if (t_[i].quoted || !ToNumber(t_[i].text, v))
            throw LineError{message + ", got '" + Shown(t_[i].text) + "'"};
        return v;
    }
    // Asks for parts with text between single slashes: A/B passes, while /A, A/ and A//B fail.
    // Quoted and bare tokens are both accepted, since object names may hold spaces. Empty text is
    // tested first because front() and back() need a character.
    std::string Path(std::size_t i) const {
        const std::string& p = t_[i].text;
        if (p.empty() || p.front() == '/' || p.back() == '/' || p.find("//") != std::string::npos)
            throw LineError{"bad object path '" + Shown(p) + "'"};
        return p;
    }
    // Wants exactly one dot with text on both sides: A.b splits into A and b, while A., .b and
    // A.b.c are refused. The missing-dot test must come before those that compute dot + 1.
    void Dotted(std::size_t i, const std::string& message, std::string& a, std::string& b) const {
        const std::string& s = t_[i].text;
        auto dot = s.find('.');
        if (t_[i].quoted || dot == std::string::npos || dot == 0 || dot + 1 == s.size() ||
            s.find('.', dot + 1) != std::string::npos)
            throw LineError{message + ", got '" + Shown(s) + "'"};
        a = s.substr(0, dot);
        b = s.substr(dot + 1);
    }
    // Compares exactly, case included, and takes bare words only, so "up" in quotes is refused.
    // The caller must have checked the token count.
    std::string OneOf(std::size_t i, std::initializer_list<const char*> words,
                      const std::string& message) const {
        for (const char* w : words)
            if (!t_[i].quoted && t_[i].text == w) return w;
        throw LineError{message + ", got '" + Shown(t_[i].text) + "'"};
    }
    CompareOp Op(std::size_t i) const {
        auto op = ToOp(t_[i].text);
        if (!op || t_[i].quoted)
            throw LineError{"bad OP '" + Shown(t_[i].text) + "' (use == != < > <= >=)"};
        return *op;
    }
    // Equality works for all kinds of value, but the four ordering operators need a number: < 5
    // passes, < "5" does not. Checked while parsing, so a bad comparison is reported before the
    // script runs.
    static void CheckOrdering(CompareOp op, const ScriptValue& v) {
        if (op != CompareOp::Eq && op != CompareOp::Ne && v.kind != ScriptValue::Kind::Number)
            throw LineError{std::string("'") + OpText(op) + "' needs a number, got '" +
                            Shown(v.text) + "'"};
    }
    // The parser's own reason is shown when it gives one, otherwise the text that was typed. The
    // reason gets a longer limit of 120 characters.
    static eng::LocalDateTime Clock(const std::string& s) {
        std::string why;
        auto t = eng::ParseDateTime(s, &why);
        if (!t)
            throw LineError{"'clock' needs a time as YYYY-MM-DDTHH:MM:SS: " +
                            (why.empty() ? "'" + Shown(s) + "'" : Shown(why, 120))};
        return *t;
    }

    void ParsePad(Command& c) {
        using K = Command::Kind;
        const std::string need = "'pad' needs button NAME down|up or axis NAME VALUE";
        // Both forms have four tokens, so one test up front covers the indexes used in either
        // branch.
        if (t_.size() != 4 || t_[1].quoted) throw LineError{need};
        c.key = t_[2].text;
        if (t_[1].text == "button") {
            c.kind = K::PadButton;
            // A quoted name becomes an empty optional and so ends in the same error as an unknown
            // one.
            auto b = t_[2].quoted ? std::nullopt : eng::Controls::ButtonFromName(t_[2].text);
            if (!b) throw LineError{"unknown pad button '" + Shown(t_[2].text) + "'"};
            c.count = *b;
            c.word = OneOf(3, {"down", "up"}, "'pad button' needs down or up");
        } else if (t_[1].text == "axis") {
            c.kind = K::PadAxis;
            auto a = t_[2].quoted ? std::nullopt : eng::Controls::AxisFromName(t_[2].text);
            if (!a) throw LineError{"unknown pad axis '" + Shown(t_[2].text) + "'"};
            c.count = *a;
            c.value = ToValue(t_[3]);
            // Both ends are allowed. The kind is tested first, because number has no meaning for a
            // word or a text.
            if (c.value.kind != ScriptValue::Kind::Number || c.value.number < -1 ||
                c.value.number > 1)
                throw LineError{"'pad axis' needs a value from -1 to 1, got '" + Shown(t_[3].text) +
                                "'"};
        } else {
            throw LineError{need};
        }
    }

    // Chooses the check by the second token. A quoted keyword matches no branch and falls to the
    // last one, where Dotted refuses it for its quotes. The keywords have no dot, so they cannot
    // be mistaken for Type.Field.
    void ParseExpect(Command& c) {
        using K = Command::Kind;
        if (t_.size() < 2) throw LineError{"'expect' needs something to check"};
        const std::string& what = t_[1].text;
        if (!t_[1].quoted && what == "object") {
            Count(3, "'expect object' needs PATH active|inactive|missing");
            c.kind = K::ExpectObject;
            c.path = Path(2);
            c.word = OneOf(3, {"active", "inactive", "missing"},
                           "'expect object' needs active, inactive or missing");
        } else if (!t_[1].quoted && what == "focus") {
            Count(2, "'expect focus' needs PATH or none");
            c.kind = K::ExpectFocus;
            // Only the bare word means no focus; "none" in quotes is the path of an object with
            // that name. For a path, word stays unset, which is how the two cases are told apart.
            if (!t_[2].quoted && t_[2].text == "none")
                c.word = "none";
            else
                c.path = Path(2);
        } else if (!t_[1].quoted && what == "text") {
            Count(4, "'expect text' needs PATH == \"TEXT\"");
            c.kind = K::ExpectText;
            c.path = Path(2);
            c.op = Op(3);
            if (c.op != CompareOp::Eq && c.op != CompareOp::Ne)
                throw LineError{"'expect text' compares with == or !="};
            if (!t_[4].quoted) throw LineError{"'expect text' needs the text in quotes"};
            c.value = ToValue(t_[4]);
        } else if (!t_[1].quoted && what == "pref") {
            Count(4, "'expect pref' needs KEY OP VALUE");
            c.kind = K::ExpectPref;
            c.key = t_[2].text;
            c.op = Op(3);
            c.value = ToValue(t_[4]);
            CheckOrdering(c.op, c.value);
        } else if (!t_[1].quoted && what == "log") {
            Count(2, "'expect log' needs \"TEXT\"");
            if (!t_[2].quoted) throw LineError{"'expect log' needs the text in quotes"};
            c.kind = K::ExpectLog;
            c.value = ToValue(t_[2]);
        } else {
            // One token fewer than 'expect pref' and 'expect text', because the field stands where
            // they have their keyword. The operator is therefore token 2 and the value token 3.
            Count(3, "'expect' needs Type.Field OP VALUE");
            c.kind = K::ExpectField;
            Dotted(1, "'expect' needs Type.Field OP VALUE", c.type, c.member);
            c.op = Op(2);
            c.value = ToValue(t_[3]);
            CheckOrdering(c.op, c.value);
        }
    }

    std::vector<Token> t_;
    std::string name_;
};

}  // namespace

// The reverse of ToOp; the two must agree, as messages show these spellings to people who type
// them in scripts. The final "?" answers a value that has no case.
const char* OpText(CompareOp op) {
    switch (op) {
        case CompareOp::Eq:
            return "==";
        case CompareOp::Ne:
            return "!=";
        case CompareOp::Lt:
            return "<";
        case CompareOp::Gt:
            return ">";
        case CompareOp::Le:
            return "<=";
        case CompareOp::Ge:
            return ">=";
    }
    return "?";
}

// Gives name:line, as in level.txt:12, the same form that ParseScript puts before a bad line's
// message.
std::string Where(const Script& s, const Command& c) {
    return s.name + ":" + std::to_string(c.line);
}

namespace {

// One line as a command, or nothing for a blank or comment line; throws
// LineError for a bad one.
std::optional<Command> ParseLine(std::string_view raw, int number) {
    auto tokens = Tokenize(raw);
    // No tokens means blanks or a comment. This return also keeps LineParser from an empty list.
    if (tokens.empty()) return std::nullopt;
    Command c = LineParser(std::move(tokens)).Parse();
    // Set here because LineParser sees tokens and not the line they came from. The source keeps a
    // trailing comment, since it is cut from the raw line.
    c.line = number;
    c.source = Shown(Trim(raw), 200);
    return c;
}

}  // namespace

// Parses on every call and returns by value, so a caller that needs a command several times should
// keep its copy. An index past the end throws std::out_of_range from at().
Command Commands::operator[](std::size_t i) const {
    const Line& l = lines_.at(i);
    // Read whole once already, so it reads the same again.
    return *ParseLine(std::string_view(text_).substr(l.at, l.size), l.number);
}

ParseResult ParseScript(std::string text, std::string name) {
    ParseResult result;
    if (text.size() > kMaxScriptBytes) {
        result.error = ScriptError{0, name + ": the script is larger than " +
                                          std::to_string(kMaxScriptBytes >> 20) + " MB"};
        return result;
    }
    Script script;
    script.name = std::move(name);
    auto& lines = script.commands.lines_;
    // One entry more than there are newlines, since the last line may end without one; the list
    // then does not grow during the loop.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    const std::string_view all(text);
    int lineNo = 0;
    std::size_t pos = 0;
    // With <=, an empty text still makes one pass, as a single blank line. For "a\nb" the passes
    // start at 0 and 2, each with a size of 1.
    while (pos <= all.size()) {
        auto end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view raw = all.substr(pos, end - pos);
        ++lineNo;
        try {
            // The command itself is dropped; parsing it here proves the line is good and tells
            // whether it holds anything. Blank and comment lines are counted in lineNo but get no
            // entry.
            if (ParseLine(raw, lineNo))
                lines.push_back({static_cast<std::uint32_t>(pos),
                                 static_cast<std::uint32_t>(raw.size()), lineNo});
        } catch (const LineError& e) {
            result.error =
                ScriptError{lineNo, script.name + ":" + std::to_string(lineNo) + ": " + e.message};
            return result;
        }
        pos = end + 1;
        if (end == all.size()) break;
    }
    // Room was made for every line; give it back when most were blank or
    // comments.
    if (lines.size() < lines.capacity() / 2) lines.shrink_to_fit();
    // Must wait until the loop is done, because all and raw look into text. The entries hold
    // offsets and not views, so they stay right when the string moves, even if its characters move
    // with it.
    script.commands.text_ = std::move(text);
    result.script = std::move(script);
    return result;
}

ParseResult LoadScript(const std::string& file) {
    auto fail = [&file](const std::string& why) {
        ParseResult r;
        r.error = ScriptError{0, file + ": " + why};
        return r;
    };
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) return fail("is a folder, not a script file");
    // Refuses pipes and devices before the open, since reading those could block or go on without
    // end. If the status could not be read, the open below decides.
    if (!ec && !std::filesystem::is_regular_file(status))
        return fail("is not a regular file, not a script file");
    // Binary mode keeps the bytes as they are on every platform; Tokenize deals with the carriage
    // returns.
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open the script");
    const auto size = std::filesystem::file_size(file, ec);
    // Turns away a large file before reading it. If the size cannot be had, the check inside the
    // loop still applies.
    if (!ec && size > kMaxScriptBytes)
        return fail("the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB");
    // Read straight into its string: a stream buffer and its copy would hold
    // the text two or three times over.
    std::string text;
    if (!ec) text.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    // The last, short read sets the fail state but has delivered bytes, so gcount() is asked as
    // well. A file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Repeated after each chunk because the file may grow while it is read, or its size may be
        // unknown. The text passes the limit by at most one chunk.
        if (text.size() > kMaxScriptBytes)
            return fail("the script is larger than " + std::to_string(kMaxScriptBytes >> 20) +
                        " MB");
    }
    // The loop ends alike at the end of the file and on a read error; bad() tells them apart, so
    // half a script is not run as if it were whole.
    if (in.bad()) return fail("cannot read the script");
    return ParseScript(std::move(text), file);
}

// Written by hand beside LineParser::Parse: a command added or changed there needs its line here.
// The coordinate limits are spelled out in the text and do not follow kMaxScreenPoint and
// kMaxWorldPoint by themselves.
std::string ScriptHelp() {
    return "Script commands (--script FILE), one a line; '#' starts a comment. Times are\n"
           "seconds of game time; X Y are pixels of the 1280x720 reference, y down, at most\n"
           "100000 either way (wpress and wmove: world units, at most 10000):\n"
           "  wait S                     run frames for S seconds\n"
           "  frames N                   run N frames\n"
           "  press X Y | move X Y       the pointer goes down at, or moves to, a screen point\n"
           "  wpress X Y | wmove X Y     the same at a world point\n"
           "  release                    the pointer goes up\n"
           "  back                       the back key goes down in this frame\n"
           "  hide | show                the game goes out of sight (the pointer goes up), and\n"
           "                             comes back\n"
           "  click PATH                 press the button of the active object at PATH\n"
           "  call Type.Operation [ARG]  run a public operation, as a scene button would\n"
           "  clock YYYY-MM-DDTHH:MM:SS  set the local clock (it runs on with game time)\n"
           "  pref KEY VALUE             store a preference (digits: integer; \"text\": text)\n"
           "  ads ready|none|fail        how the ad network behaves from now on\n"
           "  video watch|skip           how the next rewarded video ends\n"
           "  remote KEY NUMBER          publish a remote setting\n"
           "  resize W H                 resize the window or the off-screen picture\n"
           "  lang CODE                  speak the language CODE from now on (stored)\n"
           "  pad button NAME down|up    a gamepad button (a, b, x, y, start, dpup, ...)\n"
           "  pad axis NAME VALUE        a gamepad axis (leftx, lefty, ...) from -1 to 1\n"
           "  key NAME down|up           a key by SDL's name (Left, Space, Return, Tab, W)\n"
           "  expect Type.Field OP VALUE a public field of the live component (OP: == != < > <= "
           ">=)\n"
           "  expect object PATH active|inactive|missing\n"
           "  expect text PATH == \"TEXT\" the text of the label at PATH (== or !=)\n"
           "  expect pref KEY OP VALUE   the preference store\n"
           "  expect log \"TEXT\"          a log line of this run contains TEXT\n"
           "  expect focus PATH|none     the button that has the focus\n"
           "  screenshot FILE | dump FILE  write the frame as PNG, or the dump as JSON\n"
           "  drawmap NAME               the frame as NAME.png, without its texts as\n"
           "                             NAME.bare.png, what is drawn where as NAME.json\n"
           "A word with spaces (a path, a file, a text) goes in double quotes, with \\\"\n"
           "and \\\\ inside: click \"WinningScreen/Content/Panel/Watch Ad\".\n";
}

}  // namespace app
