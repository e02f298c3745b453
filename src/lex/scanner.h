// The scanner of both line grammars, the assembler's and the flag
// preprocessor's: their seven token rules are the same but for the third,
// so one scanner, told which third rule to follow, reads both. Each call of
// Scan gives the next token, without allocating; lines are counted at line
// ends, and a column is worked out only when a message needs it.
//
//   lex::Scanner<lex::NumberRule::Digits> scanner("file", text);
//   for (lex::Lexeme t = scanner.Scan(); t.Kind != lex::END_OF_INPUT; t = scanner.Scan()) {
//     if (t.Kind == lex::NO_MATCH) return lex::InvalidInput(scanner.Located(t));
//   }
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lex/errors.h"
#include "lex/token.h"
#include "support/quote.h"
#include "support/result.h"

namespace lex {

// The kinds of both grammars' tokens, numbered in the order their rules are
// tried. Comment and Whitespace are elided: a reader passes over them
// wherever it looks for any other kind.
enum Kind : TokenKind { Comment, Ident, Number, Sym, Whitespace, EOL, Quote };

// The third rule, the one in which the grammars differ.
enum class NumberRule : std::uint8_t {
  Digits,    // the assembler's Size: [0-9]+
  DigitLed,  // the preprocessor's NumFirst: [0-9][a-zA-Z0-9]*, so that 9lives is one word
};

// Reading stops with an error once this many instructions have been read.
inline constexpr std::size_t MAX_INSTRUCTIONS = 1000000;

namespace internal {

// The rule a token starting with a byte follows: the first of the seven
// whose pattern can begin with it. Every rule matches at least the byte it
// begins with, so the first rule that can begin there is the one that
// wins; a capital, which could begin Ident or Sym, begins an Ident.
enum First : std::uint8_t {
  NoRule,
  Hash,
  Capital,
  Digit,
  SymStart,
  Blank,
  LineEnd,
  QuoteMark,
  End  // no byte: the end of the text
};

// The classes that the rules' repetitions run over, a bit each.
enum Run : std::uint8_t {
  CAPITALS = 1,   // [A-Z]
  DIGITS = 2,     // [0-9]
  ALNUM = 4,      // [a-zA-Z0-9]
  SYM_REST = 8,   // [a-zA-Z0-9_]
  BLANKS = 16,    // [ \t]
  LINE_ENDS = 32  // [\n\r]
};

struct ByteInfo {
  First Starts = NoRule;
  std::uint8_t Runs = 0;
};

inline constexpr std::array<ByteInfo, 256> BYTES = [] {
  std::array<ByteInfo, 256> table{};
  auto set = [&](char c, First first, std::uint8_t runs) {
    table[static_cast<unsigned char>(c)] = ByteInfo{first, runs};
  };
  for (char c = 'A'; c <= 'Z'; ++c) set(c, Capital, CAPITALS | ALNUM | SYM_REST);
  for (char c = 'a'; c <= 'z'; ++c) set(c, SymStart, ALNUM | SYM_REST);
  for (char c = '0'; c <= '9'; ++c) set(c, Digit, DIGITS | ALNUM | SYM_REST);
  set('_', SymStart, SYM_REST);
  for (char c : {'*', '.', '^', '<', '>'}) set(c, SymStart, 0);
  set('#', Hash, 0);
  for (char c : {' ', '\t'}) set(c, Blank, BLANKS);
  for (char c : {'\n', '\r'}) set(c, LineEnd, LINE_ENDS);
  for (char c : {'"', '\''}) set(c, QuoteMark, 0);
  return table;
}();

inline const ByteInfo& info(char c) { return BYTES[static_cast<unsigned char>(c)]; }

}  // namespace internal

// The byte classes of the token rules, read from the table the scanner
// follows, for code that looks at a source around a token rather than
// through the scanner (the words of a message, a word's end, a trim).
constexpr bool IsCapital(char c) {  // [A-Z]: an Ident, which a capital always begins
  return (internal::BYTES[static_cast<unsigned char>(c)].Runs & internal::CAPITALS) != 0;
}
constexpr bool IsDigit(char c) {  // [0-9]
  return (internal::BYTES[static_cast<unsigned char>(c)].Runs & internal::DIGITS) != 0;
}
constexpr bool IsAlnum(char c) {  // [a-zA-Z0-9]: the rest of a digit-led word under -f
  return (internal::BYTES[static_cast<unsigned char>(c)].Runs & internal::ALNUM) != 0;
}
constexpr bool IsLower(char c) { return IsAlnum(c) && !IsCapital(c) && !IsDigit(c); }  // [a-z]
constexpr bool IsWordChar(char c) {  // [a-zA-Z0-9_]: the rest of a Sym
  return (internal::BYTES[static_cast<unsigned char>(c)].Runs & internal::SYM_REST) != 0;
}
constexpr bool IsSymStart(char c) {  // a byte that begins a Sym token
  return internal::BYTES[static_cast<unsigned char>(c)].Starts == internal::SymStart;
}
constexpr bool IsBlank(char c) {  // [ \t]: Whitespace
  return (internal::BYTES[static_cast<unsigned char>(c)].Runs & internal::BLANKS) != 0;
}
constexpr bool IsLineEnd(char c) {  // [\n\r]: EOL
  return (internal::BYTES[static_cast<unsigned char>(c)].Runs & internal::LINE_ENDS) != 0;
}
constexpr bool IsCommentStart(char c) {  // #
  return internal::BYTES[static_cast<unsigned char>(c)].Starts == internal::Hash;
}

// The end of the word that starts at `offset` of `text`, as an author reads
// one: a Sym's rest after a capital or a Sym's first byte (LOAD, Main,
// *x), a run of letters and digits after a digit (9lives), one byte of
// anything else; `offset` itself at a line end or the end of the text.
constexpr std::size_t WordEnd(std::string_view text, std::size_t offset) {
  if (offset >= text.size() || IsLineEnd(text[offset])) return std::min(offset, text.size());
  const char first = text[offset];
  bool (*rest)(char) = nullptr;
  if (IsCapital(first) || IsSymStart(first)) rest = IsWordChar;
  if (IsDigit(first)) rest = IsAlnum;
  std::size_t end = offset + 1;
  if (rest != nullptr) {
    while (end < text.size() && rest(text[end])) ++end;
  }
  return end;
}

// Whether `text` is one whole Sym token, as the scanner reads one: the
// texts that a symbol operand of a line can hold.
inline bool IsSymText(std::string_view text) {
  if (text.empty() || internal::info(text[0]).Starts != internal::SymStart) return false;
  for (char c : text.substr(1)) {
    if ((internal::info(c).Runs & internal::SYM_REST) == 0) return false;
  }
  return true;
}

// The line a token stands on, for a message about it made once reading has
// gone past the line's end.
struct LineMark {
  std::size_t Line = 1;
  const char* Start = nullptr;  // the line's first byte
};

// Where the token at `at` starts, on the line `mark` of `text`, the text
// read under the source name `source`.
inline Position PositionAt(std::string_view source, std::string_view text, const LineMark& mark,
                           const char* at) {
  const auto before = static_cast<std::size_t>(at - mark.Start);
  return Position{source, static_cast<std::size_t>(at - text.data()), mark.Line,
                  1 + support::CountChars(std::string_view(mark.Start, before))};
}

template <NumberRule Rule3>
class Scanner {
 public:
  Scanner(std::string_view source, std::string_view text)
      : source_(source),
        begin_(text.data()),
        at_(text.data()),
        end_(text.data() + text.size()),
        stop_(lastLineFeed(text)),
        lineStart_(text.data()),
        prevStart_(text.data()) {}

  // The next token. At the end of the text, the END_OF_INPUT token, and
  // again on every further call; where no rule matches, a NO_MATCH token
  // holding the rest of the text, again on every further call.
  Lexeme Scan() { return at_ < stop_ ? scan<false>() : scanNearEnd(); }

  static bool Elided(TokenKind kind) { return kind == Comment || kind == Whitespace; }
  // The next token that is not elided.
  Lexeme Significant() {
    if (NearEnd()) {
      Skip<true>();
    } else {
      Skip<false>();
    }
    return Scan();
  }
  // The readers' own steps, each following the rules as Scan does, without
  // making a token of what they pass: Skip passes over elided tokens and
  // tells which rule the next token follows (End at the end of the text);
  // a Take then takes that token, one of the rule its name says. From a
  // line that begins before the text's last line feed up to its line end,
  // no step needs to look for the end of the text: a reader asks NearEnd at
  // the start of each line and steps with NearEnd false where it may.
  bool NearEnd() const { return at_ >= stop_; }
  template <bool NearEnd>
  [[gnu::always_inline]] internal::First Skip() {
    if (NearEnd) return skipNearEnd();
    const char* p = at_;
    internal::First first = internal::info(*p).Starts;
    while (first == internal::Blank) first = internal::info(*++p).Starts;
    if (first == internal::Hash) {
      p = lineFeed<false>(p);
      first = internal::LineEnd;
    }
    at_ = p;
    return first;
  }
  // Whether a blank comes next, which would start a Whitespace token.
  template <bool NearEnd>
  [[gnu::always_inline]] bool BlankNext() const {
    return (!NearEnd || at_ != end_) && internal::info(*at_).Starts == internal::Blank;
  }
  template <bool NearEnd>
  [[gnu::always_inline]] std::string_view TakeIdent() {
    return take<NearEnd>(internal::CAPITALS);
  }
  template <bool NearEnd>
  [[gnu::always_inline]] std::string_view TakeNumber() {
    return take<NearEnd>(NUMBER_RUN);
  }
  template <bool NearEnd>
  [[gnu::always_inline]] std::string_view TakeSym() {
    return take<NearEnd>(internal::SYM_REST);
  }
  [[gnu::always_inline]] void TakeLineEnd() { at_ = lineEnd(at_); }

  // The line of the token the last Scan gave.
  LineMark Mark() const { return {line_, lineStart_}; }
  // Where a token starts that is on the line `mark` and starts at `at`.
  Position PositionAt(const LineMark& mark, const char* at) const {
    return lex::PositionAt(source_, text(), mark, at);
  }
  // Where the token the last Scan gave starts.
  Position PositionOf(const Lexeme& token) const {
    const char* at = token.Text.data();
    // A line end that held a line feed has moved the line on past itself.
    return PositionAt(at < lineStart_ ? LineMark{prevLine_, prevStart_} : Mark(), at);
  }
  Token Located(const Lexeme& token) const { return {token.Kind, token.Text, PositionOf(token)}; }
  std::size_t OffsetOf(const char* at) const { return static_cast<std::size_t>(at - begin_); }
  // Where the next token starts.
  const char* At() const { return at_; }
  std::string_view text() const {
    return std::string_view(begin_, static_cast<std::size_t>(end_ - begin_));
  }

  // The error a reader reports when it stops at `token`, the last one
  // scanned, with `error`: the "invalid input text" error of the first
  // place, at the token or after it, where no rule matches, since a
  // tokenising error anywhere wins; `error` itself when there is none. The
  // rest of the text is only tokenised.
  support::Error Fail(Lexeme token, support::Error error) {
    while (token.Kind != NO_MATCH) {
      if (token.Kind == END_OF_INPUT) return error;
      token = Scan();
    }
    return InvalidInput(Located(token));
  }

  // Where a reader goes on after a line fails at `token`, the last one
  // scanned: just past the line end that follows, as the grammars' own line
  // end takes it. A byte on the way that no rule takes spoils the rest of
  // its line instead, whatever stands between it and the next line end (a
  // carriage return in a comment ends no line): that NO_MATCH token is
  // given, placed, and reading goes on past that line end. Otherwise the
  // token that ended the way, EOL or END_OF_INPUT.
  Token Synchronize(Lexeme token) {
    while (token.Kind != EOL && token.Kind != END_OF_INPUT) {
      if (token.Kind == NO_MATCH) {
        Token bad = Located(token);
        pastLine(token.Text.data());
        return bad;
      }
      token = Scan();
    }
    return Token{token.Kind, token.Text, {}};
  }

 private:
  // Moves past the end of the line that `p` stands on.
  void pastLine(const char* p) {
    while (p != end_) {
      if (*p == '#') {
        p = lineFeed<true>(p);
      } else if (internal::info(*p).Starts == internal::LineEnd) {
        at_ = lineEnd(p);
        return;
      } else {
        ++p;
      }
    }
    at_ = end_;
  }

  // Up to the text's last line feed, every run of bytes other than line
  // ends stops by itself, so the rules need no look at the end there.
  static const char* lastLineFeed(std::string_view text) {
    const std::size_t lf = text.rfind('\n');
    return lf == std::string_view::npos ? text.data() : text.data() + lf;
  }

  static constexpr std::uint8_t NUMBER_RUN =
      Rule3 == NumberRule::Digits ? internal::DIGITS : internal::ALNUM;

  template <bool NearEnd>
  [[gnu::always_inline]] std::string_view take(std::uint8_t set) {
    const char* const start = at_;
    at_ = run<NearEnd>(start + 1, set);
    return std::string_view(start, static_cast<std::size_t>(at_ - start));
  }

  // Past the text's last line feed, where the readers spend little time.
  [[gnu::noinline]] internal::First skipNearEnd() {
    const char* p = at_;
    while (p != end_ && internal::info(*p).Starts == internal::Blank) ++p;
    if (p != end_ && *p == '#') p = lineFeed<true>(p);
    at_ = p;
    return p == end_ ? internal::End : internal::info(*p).Starts;
  }
  [[gnu::noinline]] Lexeme scanNearEnd() { return scan<true>(); }
  template <bool Bounded>
  [[gnu::always_inline]] const char* run(const char* p, std::uint8_t set) const {
    while ((!Bounded || p != end_) && (internal::info(*p).Runs & set) != 0) ++p;
    return p;
  }

  // The rules in their order; the row of each is the byte its matches begin
  // with, and its pattern is written beside it.
  template <bool Bounded>
  [[gnu::always_inline]] Lexeme scan() {
    using namespace internal;
    const char* const start = at_;
    if (Bounded && start == end_) return Lexeme{END_OF_INPUT, std::string_view(end_, 0)};
    const char* p = start + 1;
    TokenKind kind = Quote;
    switch (info(*start).Starts) {
      case Hash:  // 1 Comment: (?:#)[^\n]*
        p = lineFeed<Bounded>(start);
        kind = Comment;
        break;
      case Capital:  // 2 Ident: ^[A-Z]+
        p = run<Bounded>(p, CAPITALS);
        kind = Ident;
        break;
      case Digit:  // 3 Size: [0-9]+, or NumFirst: [0-9][a-zA-Z0-9]*
        p = run<Bounded>(p, NUMBER_RUN);
        kind = Number;
        break;
      case SymStart:  // 4 Sym: [a-zA-Z_\*\.\^\<\>][a-zA-Z0-9_]*
        p = run<Bounded>(p, SYM_REST);
        kind = Sym;
        break;
      case Blank:  // 5 Whitespace: [ \t]+
        p = run<Bounded>(p, BLANKS);
        kind = Whitespace;
        break;
      case LineEnd:  // 6 EOL: [\n\r]+
        p = lineEnd(start);
        kind = EOL;
        break;
      case QuoteMark:  // 7 Quote: ["']
        break;
      case NoRule:
      case End:
        return Lexeme{NO_MATCH, std::string_view(start, static_cast<std::size_t>(end_ - start))};
    }
    at_ = p;
    return Lexeme{kind, std::string_view(start, static_cast<std::size_t>(p - start))};
  }

  // The end of a comment: the next line feed, or the end of the text.
  template <bool Bounded>
  const char* lineFeed(const char* start) const {
    const char* const limit = Bounded ? end_ : stop_ + 1;
    const void* lf = std::memchr(start, '\n', static_cast<std::size_t>(limit - start));
    return lf == nullptr ? end_ : static_cast<const char*>(lf);
  }

  // The end of a run of line feeds and carriage returns, counting its lines.
  const char* lineEnd(const char* p) {
    // The commonest line end, one line feed alone.
    if (*p == '\n' && (p + 1 == end_ || internal::info(p[1]).Starts != internal::LineEnd)) {
      prevLine_ = line_;
      prevStart_ = lineStart_;
      ++line_;
      lineStart_ = p + 1;
      return p + 1;
    }
    const char* lastLf = nullptr;
    std::size_t lines = 0;
    do {
      if (*p == '\n') {
        ++lines;
        lastLf = p;
      }
      ++p;
    } while (p != end_ && internal::info(*p).Starts == internal::LineEnd);
    if (lastLf != nullptr) {
      prevLine_ = line_;
      prevStart_ = lineStart_;
      line_ += lines;
      lineStart_ = lastLf + 1;
    }
    return p;
  }

  std::string_view source_;
  const char* begin_;
  const char* at_;  // where the next token starts
  const char* end_;
  const char* stop_;  // the last line feed, or the beginning when there is none
  std::size_t line_ = 1;
  const char* lineStart_;
  // The line before the last line end that held a line feed.
  std::size_t prevLine_ = 1;
  const char* prevStart_;
};

}  // namespace lex
