// The assembly source parser: instruction lines of a mnemonic and up to five
// operands in fixed slots (symbol, number, number, symbol, symbol), read by
// hand over the engine's cursor with one token of lookahead.
#include "asm/parser.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "asm/tokens.h"
#include "lex/cursor.h"
#include "lex/errors.h"
#include "lex/instructions.h"
#include "lex/lexer.h"
#include "lex/line_bytes.h"
#include "lex/matchers.h"
#include "support/numbers.h"
#include "support/quote.h"
#include "support/text.h"

namespace assembler {
namespace {

// The value of octal digits, or of too many decimal ones, when it is at
// most `max`.
std::optional<std::uint64_t> unusualNumberValue(std::string_view d, std::uint64_t max) {
  support::Result<std::uint64_t> value = support::ParseUnsigned(d, max);
  if (!value) return std::nullopt;
  return *value;
}

// The value of a Size token's digits, when it is at most `max`. Decimal
// numbers are read here: 19 digits cannot overflow 64 bits. Octal and
// longer ones go to ParseUnsigned.
inline std::optional<std::uint64_t> numberValue(std::string_view d, std::uint64_t max) {
  if (d.size() > 19 || (d.size() > 1 && d[0] == '0')) return unusualNumberValue(d, max);
  std::uint64_t value = 0;
  for (char c : d) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  if (value <= max) return value;
  return std::nullopt;
}

// Where `digits` stand: on the line of the token under the cursor, which
// follows them with only operands, blanks and a comment in between.
lex::Position digitsAt(const lex::Cursor& cursor, std::string_view digits) {
  const lex::Token next = cursor.Located();
  const std::string_view between(digits.data(),
                                 static_cast<std::size_t>(next.Text.data() - digits.data()));
  lex::Position pos = next.Pos;
  pos.Offset -= between.size();
  pos.Column -= support::CountChars(between);
  return pos;
}

template <typename T>
support::Status convert(const lex::Cursor& cursor, std::optional<std::string_view> digits,
                        std::uint64_t max, std::string_view field, std::optional<T>& out) {
  out.reset();
  if (!digits) return support::Status::Ok();
  if (std::optional<std::uint64_t> value = numberValue(*digits, max)) {
    out = static_cast<T>(*value);
    return support::Status::Ok();
  }
  // Only for the reason: ParseUnsigned tells every failure apart.
  const support::Error failed = support::ParseUnsigned(*digits, max).error();
  return lex::NumberError(digitsAt(cursor, *digits), field, *digits, failed.Fields().Detail);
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
  SUPPORT_RETURN_IF_ERROR(convert(cursor, size, 4294967295u, "Arg.Size", arg.Size));
  return convert(cursor, flag, 255, "Arg.Flag", arg.Flag);
}

// Reads a line of the common shape straight from its bytes, with the same
// tokens and the same slots as the rule-driven reader: a mnemonic, operands
// that fit their slots, blanks and a comment, a line end. False, with
// nothing passed, for a line of any other shape.
class quickLine {
 public:
  explicit quickLine(lex::LineBytes& bytes) : bytes_(bytes) {}

  // With `Keep` false the line is only checked: a number that is sure to
  // fit is not converted, and `line` holds no numbers.
  template <bool Keep = true>
  bool Read(Instruction& line) {
    using lex::LineBytes;
    const char* p = bytes_.Mnemonic(line.OpCode);
    if (p == nullptr) return false;
    Arg& arg = line.OpArg;
    const char* size = nullptr;
    const char* sizeEnd = nullptr;
    const char* flag = nullptr;
    const char* flagEnd = nullptr;
    if (LineBytes::ClassOf(p) != lex::Blank) {
      arg.Sym = arg.Selector = arg.Desc = std::nullopt;
    } else {
      p = bytes_.Significant(p);
      auto symbol = [&](std::optional<std::string_view>& slot) {
        if (LineBytes::ClassOf(p) != lex::SymStart) {
          slot.reset();
          return;
        }
        // A Sym's bytes after its first: letters of either case, digits, '_'.
        const char* e = LineBytes::RunOf(lex::classes::SymRest, p + 1);
        slot = std::string_view(p, static_cast<std::size_t>(e - p));
        p = bytes_.Significant(e);
      };
      auto digits = [&](const char*& from, const char*& to) {
        if (LineBytes::ClassOf(p) != lex::Digit) return;
        from = p;
        to = LineBytes::RunOf(lex::Digit, p + 1);
        p = bytes_.Significant(to);
      };
      symbol(arg.Sym);
      digits(size, sizeEnd);
      digits(flag, flagEnd);
      symbol(arg.Selector);
      symbol(arg.Desc);
    }
    p = bytes_.Significant(p);
    if (LineBytes::ClassOf(p) != lex::LineEnd) return false;
    if (size == nullptr) {
      arg.Size.reset();
    } else if (!number<Keep>(size, sizeEnd, 4294967295u, 9, arg.Size)) {
      return false;
    }
    if (flag == nullptr) {
      arg.Flag.reset();
    } else if (!number<Keep>(flag, flagEnd, 255, 2, arg.Flag)) {
      return false;
    }
    bytes_.EndLine(p);
    return true;
  }

 private:
  // A number as convert() reads it; false for one that fails there, which
  // is left to the rules and their message. Up to `sureDigits` decimal
  // digits always fit.
  template <bool Keep, typename T>
  static bool number(const char* from, const char* to, std::uint64_t max, std::size_t sureDigits,
                     std::optional<T>& out) {
    const std::size_t n = static_cast<std::size_t>(to - from);
    if constexpr (!Keep) {
      if (n <= sureDigits && (n == 1 || *from != '0')) return true;
    }
    std::optional<std::uint64_t> value = numberValue(std::string_view(from, n), max);
    if (!value) return false;
    out = static_cast<T>(*value);
    return true;
  }

  lex::LineBytes& bytes_;
};

// Common lines first, then the rest by the rules; `byRulesOnly` leaves all
// of it to the rules.
template <bool Keep = true, typename Emit>
support::Status readSource(std::string_view name, std::string_view text, Emit&& emit,
                           bool byRulesOnly = false) {
  Instruction line;
  lex::LineBytes bytes(text);
  if (!byRulesOnly) {
    quickLine quick(bytes);
    while (bytes.More() && quick.Read<Keep>(line)) SUPPORT_RETURN_IF_ERROR(emit(line));
    if (bytes.AtEnd()) return support::Status::Ok();
  }
  lex::Cursor cursor(asmGrammar(), name, text, bytes.Where());
  return lex::ReadInstructions(
      cursor, {token::Ident, token::EOL},
      [&](std::string_view mnemonic) {
        line.OpCode = mnemonic;
        return parseArg(cursor, line.OpArg);
      },
      [&] { return emit(line); }, bytes.Count());
}

}  // namespace

support::Status parseSourceEach(std::string_view name, std::string_view text,
                                InstructionSink* sink) {
  // Without a sink nothing is handed on early, so the parse itself can look
  // for a later tokenising error once it fails; a sink must not see a line
  // of a text that turns out not to tokenise.
  if (sink == nullptr) {
    return readSource<false>(name, text, [](const Instruction&) { return support::Status::Ok(); });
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
