// Matchers for the token rules that the assembler and the flag preprocessor
// share. Each matches its pattern (written beside it) at the start of the
// text and returns how many bytes it took, 0 for no match.
//
//   lex::SymMatcher.Match("foo.bar");  // 3
#pragma once

#include <cstddef>
#include <string_view>

#include "lex/token.h"

namespace lex {

std::size_t MatchComment(std::string_view rest);     // (?:#)[^\n]*
std::size_t MatchIdent(std::string_view rest);       // ^[A-Z]+
std::size_t MatchDigits(std::string_view rest);      // [0-9]+
std::size_t MatchNumFirst(std::string_view rest);    // [0-9][a-zA-Z0-9]*
std::size_t MatchSym(std::string_view rest);         // [a-zA-Z_\*\.\^\<\>][a-zA-Z0-9_]*
std::size_t MatchWhitespace(std::string_view rest);  // [ \t]+
std::size_t MatchEol(std::string_view rest);         // [\n\r]+
std::size_t MatchQuote(std::string_view rest);       // ["']

// Pattern, first bytes, bytes a match can hold.
inline constexpr Matcher CommentMatcher{MatchComment, CharSet("#"), CharSet::AllBut('\n')};
inline constexpr Matcher IdentMatcher{MatchIdent, CharSet("A-Z"), CharSet("A-Z")};
inline constexpr Matcher DigitsMatcher{MatchDigits, CharSet("0-9"), CharSet("0-9")};
inline constexpr Matcher NumFirstMatcher{MatchNumFirst, CharSet("0-9"), CharSet("a-zA-Z0-9")};
inline constexpr Matcher SymMatcher{MatchSym, CharSet("a-zA-Z_*.^<>"), CharSet("a-zA-Z0-9_*.^<>")};
inline constexpr Matcher WhitespaceMatcher{MatchWhitespace, CharSet(" \t"), CharSet(" \t")};
inline constexpr Matcher EolMatcher{MatchEol, CharSet("\n\r"), CharSet("\n\r")};
inline constexpr Matcher QuoteMatcher{MatchQuote, CharSet("\"'"), CharSet("\"'")};

}  // namespace lex
