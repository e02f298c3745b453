// Tokens and token rules of the tokeniser engine. A grammar lists its rules
// as constexpr data: each row a kind, a name, a matcher and whether parsers
// pass over tokens of that kind. The first rule that matches wins.
//
//   constexpr lex::Rule rules[] = {
//       {kWord, "Word", lex::SymMatcher, false},              // [a-zA-Z_\*\.\^\<\>][a-zA-Z0-9_]*
//       {kBlank, "Whitespace", lex::WhitespaceMatcher, true},  // [ \t]+
//   };
//   static_assert(lex::ValidRules(rules));
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lex {

using TokenKind = std::uint8_t;

// Kinds the engine itself gives; rule lists use the values below them.
inline constexpr TokenKind END_OF_INPUT = 255;  // the empty token after the text
inline constexpr TokenKind NO_MATCH = 254;      // where no rule matches: the rest of the text

// Where a token starts. Lines and columns count from 1; columns count
// characters (a tab is one, each invalid UTF-8 byte is one).
struct Position {
  std::string_view Source;  // the source name, e.g. "file"
  std::size_t Offset = 0;   // bytes from the start of the text
  std::size_t Line = 1;
  std::size_t Column = 1;
};

// A token without its position, as parsers read them; the position of the
// token at hand is worked out only when a message needs it.
struct Lexeme {
  TokenKind Kind = END_OF_INPUT;
  std::string_view Text;  // exactly the bytes the rule matched, a view into the text
};

struct Token {
  TokenKind Kind = END_OF_INPUT;
  std::string_view Text;  // exactly the bytes the rule matched, a view into the text
  Position Pos;
};

// A set of byte values, written like a regular-expression class body:
// CharSet("a-zA-Z_") holds the letters and the underscore.
class CharSet {
 public:
  constexpr explicit CharSet(std::string_view members) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i + 2 < members.size() && members[i + 1] == '-') {
        for (int c = static_cast<unsigned char>(members[i]);
             c <= static_cast<unsigned char>(members[i + 2]); ++c) {
          has_[static_cast<std::size_t>(c)] = true;
        }
        i += 2;
        continue;
      }
      has_[static_cast<unsigned char>(members[i])] = true;
    }
  }
  static constexpr CharSet All() {
    CharSet all("");
    all.has_.fill(true);
    return all;
  }
  static constexpr CharSet AllBut(char c) {
    CharSet all = All();
    all.has_[static_cast<unsigned char>(c)] = false;
    return all;
  }
  constexpr bool Has(char c) const { return has_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> has_{};
};

// A rule's pattern: how many bytes it matches at the start of `rest` (never
// empty), 0 when it does not match there, the bytes a match can begin with,
// so that the tokeniser tries only rules that can match, and the bytes a
// match can hold at all. A match that can hold neither a line feed nor a
// byte above 0x7f moves the position by its byte count alone, which spares
// the tokeniser a look at every byte. A pattern that is one byte of First
// followed by the longest run of bytes of a set names that set in Run, and
// the tokeniser then matches it in place instead of calling Match.
struct Matcher {
  std::size_t (*Match)(std::string_view rest);
  CharSet First;
  CharSet Body = CharSet::All();
  const CharSet* Run = nullptr;
};

struct Rule {
  TokenKind Kind;
  std::string_view Name;
  Matcher Pattern;
  bool Elided;  // parsers pass over these where they look for a significant token
};

// Rules in one list, at most; the tokeniser keeps one bit per rule.
inline constexpr std::size_t MAX_RULES = 32;

// For static_assert on a rule list: 1 to MAX_RULES rules, every kind below
// the reserved ones and used once. (A rule without a match function is
// skipped by the tokeniser; testing it here is no constant expression under
// GCC's UBSan.)
constexpr bool ValidRules(std::span<const Rule> rules) {
  if (rules.empty() || rules.size() > MAX_RULES) return false;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].Kind >= NO_MATCH) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (rules[j].Kind == rules[i].Kind) return false;
    }
  }
  return true;
}

}  // namespace lex
