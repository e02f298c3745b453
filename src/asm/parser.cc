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

// The error of a number that does not convert, placed at its digits, which
// stand on the line at hand.
[[gnu::noinline]] support::Error conversionError(const AsmScanner& scanner, std::string_view field,
                                                 std::string_view digits, std::uint64_t max) {
  // Only for the reason: ParseUnsigned tells every failure apart.
  const support::Error failed = support::ParseUnsigned(digits, max).error();
  return lex::NumberError(scanner.PositionAt(scanner.Mark(), digits.data()), field, digits,
                          support::NumberFaultOf(failed));
}

// Converts `digits` (empty when the slot is) into `out`. With `Keep` false
// the text is only checked, and a number of at most `sureDigits` decimal
// digits, which always fits, is not read at all. False when it does not
// convert.
template <bool Keep, typename T>
[[gnu::always_inline]] inline bool convert(std::string_view digits, std::uint64_t max,
                                           std::size_t sureDigits, std::optional<T>& out) {
  if (digits.empty()) {
    out.reset();
    return true;
  }
  if constexpr (!Keep) {
    if (digits.size() <= sureDigits && (digits.size() == 1 || digits[0] != '0')) return true;
  }
  std::optional<std::uint64_t> value = numberValue(digits, max);
  if (!value) return false;
  out = static_cast<T>(*value);
  return true;
}

// What reading one line came to.
enum class lineRead { Line, End, Failed };

// Reads the instruction line at hand into `line`; on failure `error` holds
// the error, the rest of the text having been tokenised for an error of its
// own, which wins. With NearEnd false the line begins before the text's
// last line feed.
template <bool Keep, bool NearEnd>
[[gnu::always_inline]] inline lineRead readLine(AsmScanner& scanner, Instruction& line,
                                                support::Status& error) {
  using lex::internal::First;
  Arg& arg = line.OpArg;
  First next = scanner.Skip<NearEnd>();
  if (next != First::Capital) {
    const lex::Lexeme t = scanner.Scan();
    if (t.Kind == lex::END_OF_INPUT) return lineRead::End;
    error = scanner.Fail(t, lex::UnexpectedToken(scanner.Located(t)));
    return lineRead::Failed;
  }
  line.OpCode = scanner.TakeIdent<NearEnd>();
  std::string_view size;
  std::string_view flag;
  // Operands only after a blank right after the mnemonic: LOAD1 has none.
  const bool blank = scanner.BlankNext<NearEnd>();
  next = scanner.Skip<NearEnd>();
  if (!blank) {
    arg.Sym = arg.Selector = arg.Desc = std::nullopt;
  } else {
    // Each slot in turn is offered the next significant token: one of the
    // slot's kind fills it, and blanks after it go with it; any other
    // leaves the slot empty and goes on to the next.
    auto symbol = [&](std::optional<std::string_view>& slot) {
      if (next != First::SymStart) {
        slot.reset();
        return;
      }
      slot = scanner.TakeSym<NearEnd>();
      next = scanner.Skip<NearEnd>();
    };
    auto number = [&](std::string_view& slot) {
      if (next != First::Digit) return;
      slot = scanner.TakeNumber<NearEnd>();
      next = scanner.Skip<NearEnd>();
    };
    symbol(arg.Sym);
    number(size);
    number(flag);
    symbol(arg.Selector);
    symbol(arg.Desc);
  }
  if (size.empty()) {  // most lines: nothing to convert
    arg.Size.reset();
    arg.Flag.reset();
  } else if (!convert<Keep>(size, 4294967295u, 9, arg.Size)) {
    // Placed before the scan moves on, which may pass the line's end.
    support::Error failed = conversionError(scanner, "Arg.Size", size, 4294967295u);
    error = scanner.Fail(scanner.Scan(), std::move(failed));
    return lineRead::Failed;
  } else if (!convert<Keep>(flag, 255, 2, arg.Flag)) {
    // Placed before the scan moves on, which may pass the line's end.
    support::Error failed = conversionError(scanner, "Arg.Flag", flag, 255);
    error = scanner.Fail(scanner.Scan(), std::move(failed));
    return lineRead::Failed;
  }
  if (next != First::LineEnd) {
    const lex::Lexeme t = scanner.Scan();
    error = scanner.Fail(t, lex::UnexpectedToken(scanner.Located(t), "<eol>"));
    return lineRead::Failed;
  }
  scanner.TakeLineEnd();
  return lineRead::Line;
}

// Reads every line of `text`, handing each to `emit` once its line end has
// been read; the first error ends the reading. An error of `emit` is
// returned unchanged.
template <bool Keep = true, typename Emit>
support::Status readSource(std::string_view name, std::string_view text, Emit&& emit) {
  AsmScanner scanner(name, text);
  Instruction line;
  support::Status error;
  for (std::size_t count = 0;;) {
    const lineRead read = scanner.NearEnd() ? readLine<Keep, true>(scanner, line, error)
                                            : readLine<Keep, false>(scanner, line, error);
    if (read != lineRead::Line) return error;
    SUPPORT_RETURN_IF_ERROR(emit(line));
    if (++count == lex::MAX_INSTRUCTIONS) {
      const lex::Lexeme t = scanner.Significant();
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
