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

// The byte classes of the patterns; the matchers above read them too.
namespace classes {
inline constexpr CharSet Capitals("A-Z");
inline constexpr CharSet Digits("0-9");
inline constexpr CharSet Alnum("A-Za-z0-9");
inline constexpr CharSet SymStart("a-zA-Z_*.^<>");
inline constexpr CharSet SymRest("a-zA-Z0-9_");
inline constexpr CharSet Blanks(" \t");
inline constexpr CharSet LineEnds("\n\r");
inline constexpr CharSet Quotes("\"'");
inline constexpr CharSet None("");
}  // namespace classes

// Pattern, first bytes, bytes a match can hold, run after the first byte.
inline constexpr Matcher CommentMatcher{MatchComment, CharSet("#"), CharSet::AllBut('\n')};
inline constexpr Matcher IdentMatcher{MatchIdent, classes::Capitals, classes::Capitals,
                                      &classes::Capitals};
inline constexpr Matcher DigitsMatcher{MatchDigits, classes::Digits, classes::Digits,
                                       &classes::Digits};
inline constexpr Matcher NumFirstMatcher{MatchNumFirst, classes::Digits, classes::Alnum,
                                         &classes::Alnum};
inline constexpr Matcher SymMatcher{MatchSym, classes::SymStart, CharSet("a-zA-Z0-9_*.^<>"),
                                    &classes::SymRest};
inline constexpr Matcher WhitespaceMatcher{MatchWhitespace, classes::Blanks, classes::Blanks,
                                           &classes::Blanks};
inline constexpr Matcher EolMatcher{MatchEol, classes::LineEnds, classes::LineEnds,
                                    &classes::LineEnds};
inline constexpr Matcher QuoteMatcher{MatchQuote, classes::Quotes, classes::Quotes, &classes::None};

}  // namespace lex
