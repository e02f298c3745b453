// The assembly source parser: instruction lines of a mnemonic and up to five
// operands in fixed slots (symbol, number, number, symbol, symbol), read by
// hand over the scanner with one token of lookahead.
#include "asm/parser.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "asm/tokens.h"
#include "lex/errors.h"
#include "lex/scanner.h"
#include "support/numbers.h"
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

// Converts `digits` into `out` when they are there. With `Keep` false the
// text is only checked, and a number of at most `sureDigits` decimal
// digits, which always fits, is not read at all.
template <bool Keep, typename T>
support::Status convert(std::optional<std::string_view> digits, std::uint64_t max,
                        std::size_t sureDigits, std::string_view field, std::optional<T>& out) {
  out.reset();
  if (!digits) return support::Status::Ok();
  if constexpr (!Keep) {
    if (digits->size() <= sureDigits && (digits->size() == 1 || (*digits)[0] != '0')) {
      return support::Status::Ok();
    }
  }
  if (std::optional<std::uint64_t> value = numberValue(*digits, max)) {
    out = static_cast<T>(*value);
    return support::Status::Ok();
  }
  // Only for the message: ParseUnsigned words every failure.
  return support::Error(
      support::Concat(field, support::ParseUnsigned(*digits, max).error().Message()));
}

// Reads every line of `text`, handing each to `emit` once its line end has
// been read; the first error ends the reading, after the rest of the text
// has been tokenised for an error of its own, which wins. An error of
// `emit` is returned unchanged.
template <bool Keep = true, typename Emit>
support::Status readSource(std::string_view name, std::string_view text, Emit&& emit) {
  AsmScanner scanner(name, text);
  Instruction line;
  Arg& arg = line.OpArg;
  for (std::size_t count = 0;;) {
    lex::Lexeme t = scanner.Significant();
    if (t.Kind != token::Ident) {
      if (t.Kind == lex::END_OF_INPUT) return support::Status::Ok();
      return scanner.Fail(t, lex::UnexpectedToken(scanner.Located(t)));
    }
    line.OpCode = t.Text;
    std::optional<std::string_view> size;
    std::optional<std::string_view> flag;
    // Operands only after a blank right after the mnemonic: LOAD1 has none.
    const bool blank = scanner.BlankNext();
    t = scanner.Significant();
    if (!blank) {
      arg.Sym = arg.Selector = arg.Desc = std::nullopt;
    } else {
      // Each slot in turn is offered the next significant token: one of the
      // slot's kind fills it, and blanks after it go with it; any other
      // leaves the slot empty and goes on to the next.
      auto offer = [&](lex::TokenKind kind, std::optional<std::string_view>& slot) {
        if (t.Kind != kind) {
          slot.reset();
          return;
        }
        slot = t.Text;
        t = scanner.Significant();
      };
      offer(token::Sym, arg.Sym);
      offer(token::Size, size);
      offer(token::Size, flag);
      offer(token::Sym, arg.Selector);
      offer(token::Sym, arg.Desc);
    }
    if (!size) {  // most lines: nothing to convert
      arg.Size.reset();
      arg.Flag.reset();
    } else {
      support::Status converted = convert<Keep>(size, 4294967295u, 9, "Arg.Size: ", arg.Size);
      if (converted.ok()) converted = convert<Keep>(flag, 255, 2, "Arg.Flag: ", arg.Flag);
      if (!converted.ok()) return scanner.Fail(t, std::move(converted).error());
    }
    if (t.Kind != token::EOL) {
      return scanner.Fail(t, lex::UnexpectedToken(scanner.Located(t), "<eol>"));
    }
    SUPPORT_RETURN_IF_ERROR(emit(line));
    if (++count == lex::MAX_INSTRUCTIONS) {
      t = scanner.Significant();
      return scanner.Fail(
          t, lex::TooManyIterations(scanner.PositionOf(t), "Instruction*", lex::MAX_INSTRUCTIONS));
    }
  }
}

}  // namespace

support::Status checkSource(std::string_view name, std::string_view text) {
  // No line is kept, and numbers that fit are not read.
  return readSource<false>(name, text, [](const Instruction&) { return support::Status::Ok(); });
}

support::Status parseSourceInto(std::string_view name, std::string_view text,
                                InstructionSink& sink) {
  return readSource(name, text, [&](const Instruction& line) { return sink.Take(line); });
}

support::Result<Asm> parseSource(std::string_view name, std::string_view text) {
  Asm parsed;
  support::Status status = readSource(name, text, [&](const Instruction& line) {
    parsed.Instructions.push_back(line);
    return support::Status::Ok();
  });
  if (!status.ok()) return std::move(status).error();
  return parsed;
}

}  // namespace assembler
