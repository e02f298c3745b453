// The assembly source parser: instruction lines of a mnemonic and up to five
// operands in fixed slots (symbol, number, number, symbol, symbol), read by
// hand over the engine's cursor with one token of lookahead.
#include "asm/parser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "asm/tokens.h"
#include "lex/cursor.h"
#include "lex/instructions.h"
#include "lex/lexer.h"
#include "lex/matchers.h"
#include "support/numbers.h"
#include "support/text.h"

namespace assembler {
namespace {

template <typename T>
support::Status convert(std::optional<std::string_view> digits, std::uint64_t max,
                        std::string_view field, std::optional<T>& out) {
  out.reset();
  if (!digits) return support::Status::Ok();
  // Decimal numbers are read here: 19 digits cannot overflow 64 bits. Octal
  // and longer ones, and every failure, go to ParseUnsigned, which words the
  // errors. A Size token holds digits only.
  if (const std::string_view d = *digits; d.size() <= 19 && (d.size() == 1 || d[0] != '0')) {
    std::uint64_t value = 0;
    for (char c : d) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value <= max) {
      out = static_cast<T>(value);
      return support::Status::Ok();
    }
  }
  support::Result<std::uint64_t> value = support::ParseUnsigned(*digits, max);
  if (!value) return support::Error(support::Concat(field, value.error().Message()));
  out = static_cast<T>(*value);
  return support::Status::Ok();
}

// The operands after a mnemonic, each field of `arg` set once (it is reused
// from line to line). Without a blank right after the mnemonic the line has
// none; an operand that fits no slot is left for the line end check.
support::Status parseArg(lex::Cursor& cursor, Arg& arg) {
  std::optional<std::string_view> size;
  std::optional<std::string_view> flag;
  if (cursor.Peek().Kind != token::Whitespace) {
    arg.Sym = arg.Selector = arg.Desc = std::nullopt;
  } else {
    cursor.Advance();
    // The slots in the order they are offered the next significant token:
    // one of the slot's kind fills it, blanks after it included; any other
    // leaves it empty and goes on to the next slot.
    const lex::Lexeme* next = &cursor.PeekSignificant();
    auto offer = [&](lex::TokenKind kind, std::optional<std::string_view>& slot) {
      if (next->Kind != kind) {
        slot.reset();
        return;
      }
      slot = next->Text;
      cursor.Advance();
      next = &cursor.PeekSignificant();
    };
    offer(token::Sym, arg.Sym);
    offer(token::Size, size);
    offer(token::Size, flag);
    offer(token::Sym, arg.Selector);
    offer(token::Sym, arg.Desc);
  }
  if (!size && !flag) {  // most lines: nothing to convert
    arg.Size.reset();
    arg.Flag.reset();
    return support::Status::Ok();
  }
  SUPPORT_RETURN_IF_ERROR(convert(size, 4294967295u, "Arg.Size: ", arg.Size));
  return convert(flag, 255, "Arg.Flag: ", arg.Flag);
}

// The bytes of the token rules, each byte under the rule the tokeniser
// tries first for it: a capital starts an Ident, not a Sym. A byte that no
// line of the common shape holds (a quote, a control byte, one above 0x7f
// outside a comment) is `other`.
enum byteClass : std::uint8_t { other, capital, digit, symStart, blank, lineEnd, hash };

constexpr std::array<byteClass, 256> byteClasses = [] {
  std::array<byteClass, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    byteClass& at = table[static_cast<std::size_t>(b)];
    if (c == '#') {
      at = hash;
    } else if (lex::classes::Capitals.Has(c)) {
      at = capital;
    } else if (lex::classes::Digits.Has(c)) {
      at = digit;
    } else if (lex::classes::SymStart.Has(c)) {
      at = symStart;
    } else if (lex::classes::Blanks.Has(c)) {
      at = blank;
    } else if (lex::classes::LineEnds.Has(c)) {
      at = lineEnd;
    }
  }
  return table;
}();

// Reads the lines of the common shape straight from the bytes, with the
// same tokens and the same slots as the rule-driven reader: a mnemonic,
// operands that fit their slots, blanks and a comment, a line end. At the
// first line of any other shape it stops before that line, and the
// rule-driven reader goes on from there, so that every error, and every
// rare form, is read and worded by that one reader.
class quickLines {
 public:
  // Lines are read up to the last line feed, which ends the runs of every
  // kind of byte but line ends, so that only those need a bound.
  explicit quickLines(std::string_view text)
      : begin_(text.data()),
        at_(text.data()),
        end_(text.data() + text.size()),
        stop_(lastLineFeed(text)) {}

  // Reads and emits lines up to the end of the text or the first line it
  // leaves to the other reader; an error of `emit` is returned unchanged.
  template <typename Emit>
  support::Status Read(Instruction& line, Emit&& emit) {
    while (at_ < stop_ && count_ < lex::MAX_INSTRUCTIONS - 1 && readLine(line)) {
      SUPPORT_RETURN_IF_ERROR(emit(line));
      ++count_;
    }
    return support::Status::Ok();
  }

  bool AtEnd() const { return at_ == end_; }
  std::size_t Count() const { return count_; }
  lex::Resume Where() const {
    return lex::Resume{static_cast<std::size_t>(at_ - begin_), lines_,
                       static_cast<std::size_t>(lineStart_ - begin_)};
  }

 private:
  static const char* lastLineFeed(std::string_view text) {
    const std::size_t lf = text.rfind('\n');
    return lf == std::string_view::npos ? text.data() : text.data() + lf;
  }
  // Below stop_, a line feed is ahead of every byte: no run goes past it.
  static byteClass classOf(const char* p) { return byteClasses[static_cast<unsigned char>(*p)]; }
  static const char* runOf(byteClass c, const char* p) {
    while (classOf(p) == c) ++p;
    return p;
  }
  // A Sym's bytes after its first: letters of either case, digits, '_'.
  static const char* symEnd(const char* p) {
    ++p;
    while (lex::classes::SymRest.Has(*p)) ++p;
    return p;
  }
  // Past blanks and comments, as the cursor passes over elided tokens.
  const char* significant(const char* p) const {
    for (;;) {
      const byteClass c = classOf(p);
      if (c == blank) {
        ++p;
      } else if (c == hash) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop_ + 1 - p)));
      } else {
        return p;
      }
    }
  }

  // A number as convert() reads it; false for one that fails there, which
  // is left to the other reader and its message.
  template <typename T>
  static bool number(const char* from, const char* to, std::uint64_t max, std::optional<T>& out) {
    const std::size_t n = static_cast<std::size_t>(to - from);
    if (n <= 19 && (n == 1 || *from != '0')) {
      std::uint64_t value = 0;
      for (const char* p = from; p != to; ++p) value = value * 10 + static_cast<std::uint64_t>(*p - '0');
      if (value > max) return false;
      out = static_cast<T>(value);
      return true;
    }
    support::Result<std::uint64_t> value = support::ParseUnsigned(std::string_view(from, n), max);
    if (!value) return false;
    out = static_cast<T>(*value);
    return true;
  }

  // One line from at_ into `line`; false, with at_ unmoved, for a line of
  // another shape.
  bool readLine(Instruction& line) {
    const char* p = runOf(blank, at_);
    if (classOf(p) != capital) return false;
    const char* mnemonicEnd = runOf(capital, p + 1);
    line.OpCode = std::string_view(p, static_cast<std::size_t>(mnemonicEnd - p));
    p = mnemonicEnd;
    Arg& arg = line.OpArg;
    const char* size = nullptr;
    const char* sizeEnd = nullptr;
    const char* flag = nullptr;
    const char* flagEnd = nullptr;
    if (classOf(p) != blank) {
      arg.Sym = arg.Selector = arg.Desc = std::nullopt;
    } else {
      p = significant(p);
      auto symbol = [&](std::optional<std::string_view>& slot) {
        if (classOf(p) != symStart) {
          slot.reset();
          return;
        }
        const char* e = symEnd(p);
        slot = std::string_view(p, static_cast<std::size_t>(e - p));
        p = significant(e);
      };
      auto digits = [&](const char*& from, const char*& to) {
        if (classOf(p) != digit) return;
        from = p;
        to = runOf(digit, p + 1);
        p = significant(to);
      };
      symbol(arg.Sym);
      digits(size, sizeEnd);
      digits(flag, flagEnd);
      symbol(arg.Selector);
      symbol(arg.Desc);
    }
    p = significant(p);
    if (classOf(p) != lineEnd) return false;
    if (size == nullptr) {
      arg.Size.reset();
    } else if (!number(size, sizeEnd, 4294967295u, arg.Size)) {
      return false;
    }
    if (flag == nullptr) {
      arg.Flag.reset();
    } else if (!number(flag, flagEnd, 255, arg.Flag)) {
      return false;
    }
    // The line end: a run of line feeds and carriage returns.
    const char* e = p;
    do {
      if (*e == '\n') {
        ++lines_;
        lineStart_ = e + 1;
      }
      ++e;
    } while (e != end_ && byteClasses[static_cast<unsigned char>(*e)] == lineEnd);
    at_ = e;
    return true;
  }

  const char* begin_;
  const char* at_;
  const char* end_;
  const char* stop_;
  std::size_t count_ = 0;
  std::size_t lines_ = 1;
  const char* lineStart_ = begin_;
};

// Common lines first, then the rest by the rules; `byRulesOnly` leaves all
// of it to the rules.
template <typename Emit>
support::Status readSource(std::string_view name, std::string_view text, Emit&& emit,
                           bool byRulesOnly = false) {
  Instruction line;
  quickLines quick(text);
  if (!byRulesOnly) {
    SUPPORT_RETURN_IF_ERROR(quick.Read(line, emit));
    if (quick.AtEnd()) return support::Status::Ok();
  }
  lex::Cursor cursor(asmGrammar(), name, text, quick.Where());
  return lex::ReadInstructions(
      cursor, {token::Ident, token::EOL},
      [&](std::string_view mnemonic) {
        line.OpCode = mnemonic;
        return parseArg(cursor, line.OpArg);
      },
      [&] { return emit(line); }, quick.Count());
}

}  // namespace

support::Status parseSourceEach(std::string_view name, std::string_view text,
                                InstructionSink* sink) {
  // Without a sink nothing is handed on early, so the parse itself can look
  // for a later tokenising error once it fails; a sink must not see a line
  // of a text that turns out not to tokenise.
  if (sink == nullptr) {
    return readSource(name, text, [](const Instruction&) { return support::Status::Ok(); });
  }
  SUPPORT_RETURN_IF_ERROR(lex::Check(asmGrammar(), name, text));
  return readSource(name, text, [&](const Instruction& line) { return sink->Take(line); });
}

support::Status parseSourceInto(std::string_view name, std::string_view text,
                                InstructionSink& sink) {
  return readSource(name, text, [&](const Instruction& line) { return sink.Take(line); });
}

namespace {

support::Result<Asm> parseList(std::string_view name, std::string_view text, bool byRulesOnly) {
  Asm parsed;
  support::Status status = readSource(
      name, text,
      [&](const Instruction& line) {
        parsed.Instructions.push_back(line);
        return support::Status::Ok();
      },
      byRulesOnly);
  if (!status.ok()) return std::move(status).error();
  return parsed;
}

}  // namespace

support::Result<Asm> parseSource(std::string_view name, std::string_view text) {
  return parseList(name, text, false);
}

namespace internal {

support::Result<Asm> parseSourceByRules(std::string_view name, std::string_view text) {
  return parseList(name, text, true);
}

}  // namespace internal

}  // namespace assembler
