/*
 * Turns the text of a .po file into a table of translations and picks the plural form that suits a
 * number. Catalog::Parse gathers one entry at a time and commits it when the entry ends; the
 * header entry, whose id is empty, hands its Plural-Forms line to PluralRule instead. RuleParser
 * compiles that rule into a tree of nodes, which Eval walks for each number asked about. Find and
 * FindPlural read what the last Parse left behind, and a failed Parse leaves no entries.
 */
#include "engine/text/catalog.h"

#include <cctype>
#include <cstdlib>
#include <functional>

namespace eng {

// ---------------------------------------------------------------- plural rule

struct PluralRule::Node {
    char op = 0;  // 'n', '#' (a number), '?', '!', or a binary operator (see Apply)
    unsigned long value = 0;
    // '!' uses a alone, a binary operator a and b, and '?' all three: the condition, the value if
    // true, the value if false.
    std::shared_ptr<const Node> a, b, c;
};

namespace {

using NodePtr = std::shared_ptr<const PluralRule::Node>;

// Two-character operators are coded as one char: '=' ==, 'N' !=, 'l' <=,
// 'g' >=, '&' &&, '|' ||.
unsigned long Apply(char op, unsigned long x, unsigned long y) {
    switch (op) {
        case '=':
            return x == y;
        case 'N':
            return x != y;
        case '<':
            return x < y;
        case '>':
            return x > y;
        case 'l':
            return x <= y;
        case 'g':
            return x >= y;
        case '&':
            return x && y;
        case '|':
            return x || y;
        case '+':
            return x + y;
        case '-':
            return x - y;
        case '*':
            return x * y;
        case '/':
            // Division by zero is undefined in C++, so it is given a value here: "n / (n - 1)" at
            // n = 1 yields 0.
            return y ? x / y : 0;
        case '%':
            return y ? x % y : 0;
    }
    return 0;
}

// Needs a complete tree, as children are dereferenced without a null test; Make and Unary uphold
// this by returning null instead of a node that lacks one.
unsigned long Eval(const PluralRule::Node& e, unsigned long n) {
    switch (e.op) {
        case 'n':
            return n;
        case '#':
            return e.value;
        case '!':
            return !Eval(*e.a, n);
        case '?':
            return Eval(*e.a, n) ? Eval(*e.b, n) : Eval(*e.c, n);
    }
    return Apply(e.op, Eval(*e.a, n), Eval(*e.b, n));
}

// Recursive descent over C's precedence for the operators plural rules use.
class RuleParser {
  public:
    explicit RuleParser(std::string_view s) : s_(s) {}
    // Null means the text is not a rule. A rule ends at the end of the text or at a ';', after
    // which the rest is ignored; other leftovers, as in "n 1", fail it.
    NodePtr Parse() {
        NodePtr e = Ternary();
        Space();
        if (e && pos_ < s_.size() && s_[pos_] != ';') return nullptr;
        return e;
    }

  private:
    void Space() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // On false only blanks have been consumed, so callers can try one token after another from the
    // same place.
    bool Eat(std::string_view tok) {
        Space();
        if (s_.substr(pos_, tok.size()) != tok) return false;
        // "<" must not eat the first half of "<=", nor "!" of "!=".
        if (tok.size() == 1 && pos_ + 1 < s_.size() && s_[pos_ + 1] == '=' &&
            (tok == "<" || tok == ">" || tok == "!" || tok == "="))
            return false;
        pos_ += tok.size();
        return true;
    }
    static NodePtr Make(char op, NodePtr a, NodePtr b, NodePtr c = nullptr) {
        // A missing operand makes the whole node null, so a failure deep in an expression travels
        // up to Parse.
        if (!a || !b || (op == '?' && !c)) return nullptr;
        auto node = std::make_shared<PluralRule::Node>();
        node->op = op;
        node->a = std::move(a);
        node->b = std::move(b);
        node->c = std::move(c);
        return node;
    }
    // Both branches recurse into Ternary, so chains group to the right as in C: "n==1 ? 0 : n==2 ?
    // 1 : 2" gives 0 for 1, 1 for 2 and 2 for other numbers. With no '?' the condition itself is
    // the result.
    NodePtr Ternary() {
        NodePtr cond = Binary(0);
        if (!cond || !Eat("?")) return cond;
        NodePtr yes = Ternary();
        if (!Eat(":")) return nullptr;
        NodePtr no = Ternary();
        return Make('?', cond, yes, no);
    }
    // Levels, loosest first: || && (== !=) (< > <= >=) (+ -) (* / %).
    NodePtr Binary(int level) {
        static const std::vector<std::vector<std::pair<std::string_view, char>>> kLevels = {
            {{"||", '|'}},
            {{"&&", '&'}},
            {{"==", '='}, {"!=", 'N'}},
            {{"<=", 'l'}, {">=", 'g'}, {"<", '<'}, {">", '>'}},
            {{"+", '+'}, {"-", '-'}},
            {{"*", '*'}, {"/", '/'}, {"%", '%'}},
        };
        if (level == static_cast<int>(kLevels.size())) return Unary();
        NodePtr left = Binary(level + 1);
        while (left) {
            char op = 0;
            for (const auto& [tok, code] : kLevels[static_cast<std::size_t>(level)])
                if (Eat(tok)) {
                    op = code;
                    break;
                }
            if (!op) break;
            // The right side is parsed one level tighter and the result becomes the new left side,
            // so "9-4-3" groups as (9-4)-3 = 2. A bad right side makes left null and ends the
            // loop.
            left = Make(op, left, Binary(level + 1));
        }
        return left;
    }
    NodePtr Unary() {
        if (Eat("!")) {
            NodePtr a = Unary();
            if (!a) return nullptr;
            auto node = std::make_shared<PluralRule::Node>();
            node->op = '!';
            node->a = a;
            return node;
        }
        Space();
        if (Eat("(")) {
            NodePtr e = Ternary();
            return Eat(")") ? e : nullptr;
        }
        if (pos_ < s_.size() && s_[pos_] == 'n') {
            ++pos_;
            auto node = std::make_shared<PluralRule::Node>();
            node->op = 'n';
            return node;
        }
        if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
            unsigned long v = 0;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                v = v * 10 + static_cast<unsigned long>(s_[pos_++] - '0');
            auto node = std::make_shared<PluralRule::Node>();
            node->op = '#';
            node->value = v;
            return node;
        }
        return nullptr;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

// Form 0 for exactly 1 and form 1 otherwise. Catalog::Parse starts from this rule, so it serves
// files whose header has no Plural-Forms.
PluralRule::PluralRule() {
    Parse("nplurals=2; plural=(n != 1);");
}

// count_ and expr_ are set only after the checks have passed, so a refused header leaves the
// earlier rule in force.
bool PluralRule::Parse(std::string_view header, std::string* why) {
    auto fail = [&](const char* what) {
        if (why) *why = what;
        return false;
    };
    // "nplurals=N; plural=EXPR;", with spaces allowed about the signs.
    auto valueOf = [&](std::string_view name, std::size_t from) -> std::size_t {
        for (std::size_t at = header.find(name, from); at != std::string_view::npos;
             at = header.find(name, at + 1)) {
            std::size_t i = at + name.size();
            while (i < header.size() && header[i] == ' ') ++i;
            if (i < header.size() && header[i] == '=') {
                ++i;
                while (i < header.size() && header[i] == ' ') ++i;
                return i;
            }
        }
        return std::string_view::npos;
    };
    std::size_t np = valueOf("nplurals", 0);
    // The search starts after "nplurals=", so the expression must come second.
    std::size_t pl = np == std::string_view::npos ? np : valueOf("plural", np);
    if (np == std::string_view::npos || pl == std::string_view::npos)
        return fail("Plural-Forms needs nplurals= and plural=");
    // atoi stops at the first character that is not a digit: "2; " reads as 2, while "12;" reads
    // as 12 and is refused. Text with no number gives 0, refused as well.
    int count = std::atoi(std::string(header.substr(np, 3)).c_str());
    if (count < 1 || count > 6) return fail("Plural-Forms: nplurals must be 1 to 6");
    NodePtr e = RuleParser(header.substr(pl)).Parse();
    if (!e) return fail("Plural-Forms: the plural expression cannot be read");
    count_ = count;
    expr_ = std::move(e);
    return true;
}

int PluralRule::Form(unsigned long n) const {
    unsigned long f = expr_ ? Eval(*expr_, n) : (n != 1);
    // An expression can yield more than the declared count, and such a result becomes form 0.
    // Under the default rule n = 5 gives 1, which is below 2 and stands.
    return f < static_cast<unsigned long>(count_) ? static_cast<int>(f) : 0;
}

// -------------------------------------------------------------------- catalog

namespace {

// The text of a quoted .po string ("a\"b\n"), escapes resolved.
bool Unquote(std::string_view s, std::string& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // The text is appended to out, so continuation lines extend the same string; a failure further
    // on can leave part of it there.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    s = s.substr(1, s.size() - 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // Here the closing quote was itself escaped, so the string has no end.
        if (++i == s.size()) return false;
        switch (s[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

bool Catalog::Parse(std::string_view po, std::string* why) {
    entries_.clear();
    plural_ = PluralRule();
    struct Pending {
        std::string ctxt, id, plural;
        std::vector<std::string> forms;
        bool fuzzy = false, any = false;
    } cur;
    std::string* target = nullptr;  // where a continuation line goes
    int lineNo = 0;
    std::string error;
    auto fail = [&](const std::string& what) {
        if (why) *why = "line " + std::to_string(lineNo) + ": " + what;
        entries_.clear();
        return false;
    };
    // Commits cur and clears it for the next entry. False means an unreadable plural rule, with
    // the reason in error; fail then adds the line reached so far, which is where the entry ended,
    // not where the rule stands.
    auto flush = [&]() -> bool {
        if (!cur.any) return true;
        // Tested before the fuzzy flag, so a header marked fuzzy still supplies its rule.
        if (cur.id.empty()) {
            // The header: only Plural-Forms matters here.
            if (!cur.forms.empty()) {
                const std::string& h = cur.forms[0];
                std::size_t at = h.find("Plural-Forms:");
                if (at != std::string::npos) {
                    std::size_t end = h.find('\n', at);
                    // 13 is the length of "Plural-Forms:"; the rule runs to the end of that header
                    // line.
                    std::string rule =
                        h.substr(at + 13, end == std::string::npos ? end : end - at - 13);
                    std::string whyRule;
                    if (!plural_.Parse(rule, &whyRule)) {
                        error = whyRule;
                        return false;
                    }
                }
            }
        } else if (!cur.fuzzy) {
            // An entry with an empty form, or none, counts as untranslated and is left out, so
            // lookups give nullptr for it. Stored entries thus have at least one form, which Find
            // and FindPlural rely on.
            bool all = !cur.forms.empty();
            for (const auto& f : cur.forms) all = all && !f.empty();
            if (all) {
                // The context is joined to the id by gettext's separator byte, so one id can be
                // translated differently per context; lookups must pass the same joined key. A
                // repeated key overwrites the earlier entry.
                std::string key = cur.ctxt.empty() ? cur.id : cur.ctxt + '\x04' + cur.id;
                entries_[key].forms = cur.forms;
            }
        }
        cur = Pending{};
        // Makes a quoted line after a blank one an error rather than a part of the next entry.
        target = nullptr;
        return true;
    };
    std::size_t pos = 0;
    while (pos <= po.size()) {
        std::size_t end = po.find('\n', pos);
        if (end == std::string_view::npos) end = po.size();
        std::string_view line = po.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t lead = 0;
        while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
        line = line.substr(lead);
        if (line.empty()) {
            if (!flush()) return fail(error);
            continue;
        }
        if (line[0] == '#') {
            if (line.starts_with("#~")) continue;  // obsolete entries
            if (line.starts_with("#,")) {
                // Flags start a new entry when one was read already.
                if (cur.any && !cur.forms.empty() && !flush()) return fail(error);
                if (line.find("fuzzy") != std::string_view::npos) cur.fuzzy = true;
            }
            continue;
        }
        if (line[0] == '"') {
            if (!target) return fail("a string with no keyword before it");
            if (!Unquote(line, *target)) return fail("a malformed string");
            continue;
        }
        std::size_t sp = line.find_first_of(" \t");
        if (sp == std::string_view::npos) return fail("a keyword with no string");
        std::string_view word = line.substr(0, sp), rest = line.substr(sp + 1);
        while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
        if (word == "msgctxt" || (word == "msgid" && !cur.forms.empty())) {
            // A new entry begins (entries need not be separated by blank lines).
            if (!cur.forms.empty() && !flush()) return fail(error);
        }
        if (word == "msgctxt") {
            target = &cur.ctxt;
        } else if (word == "msgid") {
            target = &cur.id;
        } else if (word == "msgid_plural") {
            target = &cur.plural;
        } else if (word == "msgstr") {
            cur.forms.emplace_back();
            target = &cur.forms.back();
        } else if (word.starts_with("msgstr[") && word.back() == ']') {
            std::size_t index = static_cast<std::size_t>(
                std::atoi(std::string(word.substr(7, word.size() - 8)).c_str()));
            // A form's place in the vector is the number FindPlural looks up, so forms must come
            // as 0, 1, 2 without a gap.
            if (index != cur.forms.size()) return fail("plural forms out of order");
            cur.forms.emplace_back();
            target = &cur.forms.back();
        } else {
            return fail("unknown keyword '" + std::string(word) + "'");
        }
        cur.any = true;
        // A keyword starts its string afresh, whereas continuation lines add to it.
        target->clear();
        if (!Unquote(rest, *target)) return fail("a malformed string");
    }
    // The text need not end with a newline, so the last entry may still be pending.
    if (!flush()) return fail(error);
    return true;
}

const std::string* Catalog::Find(std::string_view id) const {
    auto it = entries_.find(std::string(id));
    // The pointer leads into entries_, so the next Parse makes it invalid.
    return it == entries_.end() ? nullptr : &it->second.forms[0];
}

const std::string* Catalog::FindPlural(std::string_view id, unsigned long n) const {
    auto it = entries_.find(std::string(id));
    if (it == entries_.end()) return nullptr;
    std::size_t form = static_cast<std::size_t>(plural_.Form(n));
    const auto& forms = it->second.forms;
    // An entry with fewer forms than the rule expects gives its last one: with two forms and form
    // 2 chosen, forms[1] is returned.
    return form < forms.size() ? &forms[form] : &forms.back();
}

}  // namespace eng
