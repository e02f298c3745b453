// Character-class matchers: every byte, also one above 0x7f, is classified
// by a single table lookup.
#include "lex/matchers.h"

#include <cstring>

namespace lex {
namespace {

// The end of the run of `set` bytes starting at `from`.
std::size_t runOf(const CharSet& set, std::string_view rest, std::size_t from = 0) {
  std::size_t n = from;
  while (n < rest.size() && set.Has(rest[n])) ++n;
  return n;
}

// One byte of `first`, then a run of `more`.
std::size_t headThenRun(const CharSet& first, const CharSet& more, std::string_view rest) {
  if (rest.empty() || !first.Has(rest[0])) return 0;
  return runOf(more, rest, 1);
}

}  // namespace

std::size_t MatchComment(std::string_view rest) {
  if (rest.empty() || rest[0] != '#') return 0;
  const void* lf = std::memchr(rest.data(), '\n', rest.size());
  if (lf == nullptr) return rest.size();
  return static_cast<std::size_t>(static_cast<const char*>(lf) - rest.data());
}

std::size_t MatchIdent(std::string_view rest) { return runOf(classes::Capitals, rest); }
std::size_t MatchDigits(std::string_view rest) { return runOf(classes::Digits, rest); }
std::size_t MatchNumFirst(std::string_view rest) {
  return headThenRun(classes::Digits, classes::Alnum, rest);
}
std::size_t MatchSym(std::string_view rest) {
  return headThenRun(classes::SymStart, classes::SymRest, rest);
}
std::size_t MatchWhitespace(std::string_view rest) { return runOf(classes::Blanks, rest); }
std::size_t MatchEol(std::string_view rest) { return runOf(classes::LineEnds, rest); }

std::size_t MatchQuote(std::string_view rest) {
  return !rest.empty() && classes::Quotes.Has(rest[0]) ? 1 : 0;
}

}  // namespace lex
