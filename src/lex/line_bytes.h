// Reading the lines of a grammar's commonest shape straight from their
// bytes, ahead of the rule-driven reader. A grammar's own line reader looks
// at one line at a time through LineBytes; at the first line it does not
// take, it stops before that line, and a Cursor made from Where() reads the
// rest of the text by the rules, counting lines, columns and instructions
// from there. Every error, and every rare form, is thus read and worded by
// the rules alone.
//
//   lex::LineBytes bytes(text);
//   while (bytes.More() && readLine(bytes, line)) take(line);  // Mnemonic() ... EndLine()
//   if (!bytes.AtEnd()) {
//     lex::Cursor cursor(grammar, name, text, bytes.Where());
//     return lex::ReadInstructions(cursor, kinds, operands, emit, bytes.Count());
//   }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lex/instructions.h"
#include "lex/lexer.h"
#include "lex/matchers.h"

namespace lex {

// Each byte under the rule that the assembler's and the preprocessor's
// tokenisers try first for it: a capital starts an Ident, not a Sym. A byte
// that no line of the common shape holds (a quote, a control byte, one above
// 0x7f outside a comment) is Other.
enum ByteClass : std::uint8_t { Other, Capital, Digit, SymStart, Blank, LineEnd, Hash };

inline constexpr std::array<ByteClass, 256> BYTE_CLASSES = [] {
  std::array<ByteClass, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    ByteClass& at = table[static_cast<std::size_t>(b)];
    if (c == '#') {
      at = Hash;
    } else if (classes::Capitals.Has(c)) {
      at = Capital;
    } else if (classes::Digits.Has(c)) {
      at = Digit;
    } else if (classes::SymStart.Has(c)) {
      at = SymStart;
    } else if (classes::Blanks.Has(c)) {
      at = Blank;
    } else if (classes::LineEnds.Has(c)) {
      at = LineEnd;
    }
  }
  return table;
}();

class LineBytes {
 public:
  // Lines are read up to the last line feed, which ends the runs of every
  // kind of byte but line ends, so that a line reader needs no bound.
  explicit LineBytes(std::string_view text)
      : begin_(text.data()),
        at_(text.data()),
        end_(text.data() + text.size()),
        stop_(lastLineFeed(text)),
        lineStart_(text.data()) {}

  // Whether a line may be read at At(): a line feed is still ahead, and the
  // instruction that reaches the limit is left to the rules.
  bool More() const { return at_ < stop_ && count_ < MAX_INSTRUCTIONS - 1; }
  // Where the next line begins.
  const char* At() const { return at_; }

  static ByteClass ClassOf(const char* p) { return BYTE_CLASSES[static_cast<unsigned char>(*p)]; }
  // The end of the run of `c` bytes from `p` on.
  static const char* RunOf(ByteClass c, const char* p) {
    while (ClassOf(p) == c) ++p;
    return p;
  }
  // The end of the run of `set` bytes from `p` on; `set` holds no line feed.
  static const char* RunOf(const CharSet& set, const char* p) {
    while (set.Has(*p)) ++p;
    return p;
  }
  // The mnemonic that begins the line at At(), after any blanks, into
  // `mnemonic`: where it ends, or null for a line that begins otherwise.
  const char* Mnemonic(std::string_view& mnemonic) const {
    const char* p = RunOf(Blank, at_);
    if (ClassOf(p) != Capital) return nullptr;
    const char* end = RunOf(Capital, p + 1);
    mnemonic = std::string_view(p, static_cast<std::size_t>(end - p));
    return end;
  }
  // Past blanks and comments, as the cursor passes over elided tokens.
  const char* Significant(const char* p) const {
    for (;;) {
      const ByteClass c = ClassOf(p);
      if (c == Blank) {
        ++p;
      } else if (c == Hash) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop_ + 1 - p)));
      } else {
        return p;
      }
    }
  }
  // Ends the line read, whose line end (a run of line feeds and carriage
  // returns) begins at `p`; the next line begins after it.
  void EndLine(const char* p) {
    do {
      if (*p == '\n') {
        ++lines_;
        lineStart_ = p + 1;
      }
      ++p;
    } while (p != end_ && ClassOf(p) == LineEnd);
    at_ = p;
    ++count_;
  }

  bool AtEnd() const { return at_ == end_; }
  // The instructions read so far.
  std::size_t Count() const { return count_; }
  // Where the rules go on.
  Resume Where() const {
    return Resume{static_cast<std::size_t>(at_ - begin_), lines_,
                  static_cast<std::size_t>(lineStart_ - begin_)};
  }

 private:
  static const char* lastLineFeed(std::string_view text) {
    const std::size_t lf = text.rfind('\n');
    return lf == std::string_view::npos ? text.data() : text.data() + lf;
  }

  const char* begin_;
  const char* at_;
  const char* end_;
  const char* stop_;
  const char* lineStart_;
  std::size_t lines_ = 1;
  std::size_t count_ = 0;
};

}  // namespace lex
