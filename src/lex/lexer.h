// The tokeniser engine: cuts a text into tokens by an ordered rule list,
// trying the rules at each position and taking the first that matches. It
// holds no tokens: each call of Scan makes one, without allocating. Lines
// and columns are not counted token by token: the engine keeps the position
// of the last token that held a line feed or a byte above 0x7f, and the
// position of the token at hand follows from it by its offset alone.
//
//   static const lex::Grammar grammar(rules);  // the rules' tables, made once
//   lex::Lexer lexer(grammar, "file", text);
//   for (lex::Token t = lexer.Next(); t.Kind != lex::END_OF_INPUT; t = lexer.Next()) { ... }
//   support::Status st = lex::Check(grammar, "file", text);  // the first "invalid input text"
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string_view>

#include "lex/token.h"
#include "support/result.h"

namespace lex {

// The tables a rule list makes for the tokeniser: which rule to try first
// for each first byte, and what each kind of token is. Making them takes
// longer than tokenising a short text, so a grammar used often keeps one.
class Grammar {
 public:
  explicit Grammar(std::span<const Rule> rules);

  bool Elided(TokenKind kind) const { return elided_[kind]; }
  // The rule name of `kind`, "<EOF>" for the end of input; for messages and tests.
  std::string_view KindName(TokenKind kind) const;

 private:
  friend class Lexer;
  // How a token of a kind moves the position, from what its matches can hold.
  enum class step : std::uint8_t { Any, AsciiLines, Bytes };
  static step stepOf(const CharSet& body);

  std::span<const Rule> rules_;
  // Per first byte: the first rule that can match there, and one bit for
  // each later one, in rule order. A first rule with a run always matches,
  // so the later ones are not needed then.
  struct Dispatch {
    std::size_t (*first)(std::string_view rest) = nullptr;
    const CharSet* run = nullptr;
    TokenKind kind = NO_MATCH;
    std::uint32_t others = 0;
  };
  std::array<Dispatch, 256> dispatch_{};
  std::array<bool, 256> elided_{};
  std::array<step, 256> steps_{};
};

// A place to start tokenising part-way into a text that a reader of its own
// has gone through up to there: `Offset` is where a token starts, on line
// `Line`, whose first byte is at `LineStart`; the bytes from there to Offset
// are ASCII, a column each.
struct Resume {
  std::size_t Offset = 0;
  std::size_t Line = 1;
  std::size_t LineStart = 0;
};

class Lexer {
 public:
  Lexer(const Grammar& grammar, std::string_view source, std::string_view text);
  // The same, tokenising from `at` on; positions are those of the whole text.
  Lexer(const Grammar& grammar, std::string_view source, std::string_view text, Resume at);
  // The same, making the tables of `rules` first: for a rule list used once.
  Lexer(std::span<const Rule> rules, std::string_view source, std::string_view text);

  // The next token. At the end of the text, the END_OF_INPUT token (again on
  // every further call). Where no rule matches, a NO_MATCH token holding the
  // rest of the text, again on every further call.
  Token Next() {
    Token token;
    NextInto(token);
    return token;
  }
  // The same, written over `token`.
  void NextInto(Token& token) {
    Lexeme lexeme;
    Scan(lexeme);
    token.Kind = lexeme.Kind;
    token.Text = lexeme.Text;
    token.Pos = PositionOf(lexeme);
  }
  // The next token without its position; the parsers' hot path.
  void Scan(Lexeme& token);
  // Where `token` starts, for the token the last Scan gave (or the end of
  // input or NO_MATCH token after it).
  Position PositionOf(const Lexeme& token) const;

  // Tokenises the rest of the text without keeping positions. Returns the
  // "invalid input text" error of the first place where no rule matches.
  support::Status CheckRest() const;

  bool Elided(TokenKind kind) const { return grammar_.Elided(kind); }
  // The rule name of `kind`, "<EOF>" for the end of input; for messages and tests.
  std::string_view KindName(TokenKind kind) const { return grammar_.KindName(kind); }

 private:
  using step = Grammar::step;

  // The line and column at `offset`, past the mark: there the column grows
  // by one a byte, so `columnBase + offset` is the column.
  struct mark {
    std::size_t Offset = 0;
    std::size_t Line = 1;
    std::size_t ColumnBase = 1;  // wraps around below zero, like the offset it is added to
  };

  std::size_t match(std::size_t offset, TokenKind& kind) const;
  void moveMark(step how, std::size_t offset, std::string_view matched);

  // A copy, so that the tables sit at a fixed place beside the lexer's state:
  // copying them costs a tenth of making them.
  Grammar grammar_;
  std::string_view source_;
  std::string_view text_;
  std::size_t offset_ = 0;  // where the next token starts
  // The end of the last token that held a line feed or a byte above 0x7f,
  // and the mark before it, which still holds for that token's own start.
  mark mark_;
  mark before_;
};

// Tokenises all of `text` and returns the error of the first position where
// no rule matches, if any.
support::Status Check(const Grammar& grammar, std::string_view source, std::string_view text);
support::Status Check(std::span<const Rule> rules, std::string_view source, std::string_view text);

// The end of the run of `set` bytes from the second byte of `rest` on.
// Most runs are short and end in the first loop; a long one (symbols reach
// 255 bytes) goes on eight lookups per step.
inline std::size_t runEnd(const CharSet& set, std::string_view rest) {
  const char* const p = rest.data();
  const std::size_t size = rest.size();
  std::size_t n = 1;
  const std::size_t shortEnd = size < 9 ? size : 9;
  while (n < shortEnd && set.Has(p[n])) ++n;
  if (n < 9) return n;
  while (size - n >= 8 && set.Has(p[n]) && set.Has(p[n + 1]) && set.Has(p[n + 2]) &&
         set.Has(p[n + 3]) && set.Has(p[n + 4]) && set.Has(p[n + 5]) && set.Has(p[n + 6]) &&
         set.Has(p[n + 7])) {
    n += 8;
  }
  while (n < size && set.Has(p[n])) ++n;
  return n;
}

// The length of the token at `offset` (before the end) and its kind; 0 when
// no rule matches there. The rule tried first for a byte sits in the table
// itself, which saves two dependent loads on the common path.
inline std::size_t Lexer::match(std::size_t offset, TokenKind& kind) const {
  const std::string_view rest(text_.data() + offset, text_.size() - offset);
  const Grammar::Dispatch& entry = grammar_.dispatch_[static_cast<unsigned char>(rest[0])];
  if (entry.run != nullptr) {
    kind = entry.kind;
    return runEnd(*entry.run, rest);
  }
  if (entry.first == nullptr) return 0;
  if (std::size_t n = entry.first(rest)) {
    kind = entry.kind;
    // A matcher that claims more than there is stays inside the text.
    return std::min(n, rest.size());
  }
  for (std::uint32_t left = entry.others; left != 0; left &= left - 1) {
    const Rule& rule = grammar_.rules_[static_cast<std::size_t>(std::countr_zero(left))];
    if (std::size_t n = rule.Pattern.Match(rest)) {
      kind = rule.Kind;
      return std::min(n, rest.size());
    }
  }
  return 0;
}

// Most tokens are of kinds that hold no line feed and no byte above 0x7f:
// for them a byte is a column, and the mark stays where it is.
inline void Lexer::Scan(Lexeme& token) {
  const std::size_t offset = offset_;
  TokenKind kind = NO_MATCH;
  const std::size_t n = offset == text_.size() ? 0 : match(offset, kind);
  if (n == 0) {
    token.Kind = offset == text_.size() ? END_OF_INPUT : NO_MATCH;
    token.Text = text_.substr(offset);
    return;
  }
  token.Kind = kind;
  token.Text = std::string_view(text_.data() + offset, n);
  offset_ = offset + n;
  const step how = grammar_.steps_[kind];
  if (how == step::Bytes) return;
  before_ = mark_;
  // The commonest line end, one line feed, needs no look at its bytes.
  if (how == step::AsciiLines && n == 1 && token.Text[0] == '\n') {
    mark_.Offset = offset + 1;
    mark_.Line += 1;
    mark_.ColumnBase = 1 - mark_.Offset;
    return;
  }
  moveMark(how, offset, token.Text);
}

inline Position Lexer::PositionOf(const Lexeme& token) const {
  const std::size_t offset = static_cast<std::size_t>(token.Text.data() - text_.data());
  const mark& at = offset < mark_.Offset ? before_ : mark_;
  return Position{source_, offset, at.Line, at.ColumnBase + offset};
}

}  // namespace lex
