// A gettext catalog read from its .po file: the translations of one
// language, looked up by the English text (and, for plurals, by the count
// through the catalog's own Plural-Forms). Fuzzy and empty entries count as
// untranslated: the English text shows instead.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// A plural rule of a Plural-Forms header ("nplurals=2; plural=(n != 1);"):
// the C expression over n that picks a plural form's index.
class PluralRule {
  public:
    // English's rule: one form for 1, the other for the rest.
    PluralRule();
    // False, with why, when the header's rule cannot be read.
    bool Parse(std::string_view header, std::string* why = nullptr);
    int count() const { return count_; }
    // The form for n, always below count().
    int Form(unsigned long n) const;

    struct Node;

  private:
    int count_ = 2;
    std::shared_ptr<const Node> expr_;
};

class Catalog {
  public:
    // False, with the reason (a line number in it), when the text is not a
    // catalog; what was read before the fault is dropped.
    bool Parse(std::string_view po, std::string* why = nullptr);

    // The translation of `id`; nullptr when there is none.
    const std::string* Find(std::string_view id) const;
    // The translation of a plural text for n; nullptr when there is none.
    const std::string* FindPlural(std::string_view id, unsigned long n) const;

    const PluralRule& plural() const { return plural_; }
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::vector<std::string> forms;  // one for a plain text
    };
    std::unordered_map<std::string, Entry> entries_;
    PluralRule plural_;
};

}  // namespace eng
