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

// Why a line failed: its error, and the token scanned last, from which a
// reader looks on for a tokenising error of its own (which wins in asm) or
// for the line end to go on after.
struct failure {
  support::Status error;
  lex::Lexeme at;
};

// Reads the instruction line at hand into `line`; on failure `failed` says
// why. With NearEnd false the line begins before the text's last line
// feed; with Digits, the digits of its numbers go to `digits`.
template <bool Keep, bool NearEnd, bool Digits = false>
[[gnu::always_inline]] inline lineRead readLine(AsmScanner& scanner, Instruction& line,
                                                failure& failed,
                                                std::string_view* digits = nullptr) {
  using lex::internal::First;
  Arg& arg = line.OpArg;
  First next = scanner.Skip<NearEnd>();
  if (next != First::Capital) {
    const lex::Lexeme t = scanner.Scan();
    if (t.Kind == lex::END_OF_INPUT) return lineRead::End;
    failed = {lex::UnexpectedToken(scanner.Located(t)), t};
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
  if constexpr (Digits) {
    digits[0] = size;
    digits[1] = flag;
  }
  if (size.empty()) {  // most lines: nothing to convert
    arg.Size.reset();
    arg.Flag.reset();
  } else if (!convert<Keep>(size, 4294967295u, 9, arg.Size)) {
    // Placed before the scan moves on, which may pass the line's end.
    support::Error error = conversionError(scanner, "Arg.Size", size, 4294967295u);
    failed = {std::move(error), scanner.Scan()};
    return lineRead::Failed;
  } else if (!convert<Keep>(flag, 255, 2, arg.Flag)) {
    support::Error error = conversionError(scanner, "Arg.Flag", flag, 255);
    failed = {std::move(error), scanner.Scan()};
    return lineRead::Failed;
  }
  if (next != First::LineEnd) {
    const lex::Lexeme t = scanner.Scan();
    failed = {lex::UnexpectedToken(scanner.Located(t), "<eol>"), t};
    return lineRead::Failed;
  }
  scanner.TakeLineEnd();
  return lineRead::Line;
}

// The "too many iterations" error, at the next significant token.
support::Error tooMany(AsmScanner& scanner, lex::Lexeme& next) {
  next = scanner.Significant();
  return lex::TooManyIterations(scanner.PositionOf(next), "Instruction*", lex::MAX_INSTRUCTIONS);
}

// Reads every line of `text`, handing each to `emit` once its line end has
// been read; the first error ends the reading, unless the rest of the text
// holds a tokenising error, which wins. An error of `emit` is returned
// unchanged.
template <bool Keep = true, typename Emit>
support::Status readSource(std::string_view name, std::string_view text, Emit&& emit) {
  AsmScanner scanner(name, text);
  Instruction line;
  failure failed;
  for (std::size_t count = 0;;) {
    const lineRead read = scanner.NearEnd() ? readLine<Keep, true>(scanner, line, failed)
                                            : readLine<Keep, false>(scanner, line, failed);
    if (read != lineRead::Line) [[unlikely]] {
      if (read == lineRead::End) return support::Status::Ok();
      return scanner.Fail(failed.at, std::move(failed.error).error());
    }
    SUPPORT_RETURN_IF_ERROR(emit(line));
    if (++count == lex::MAX_INSTRUCTIONS) {
      lex::Lexeme next;
      support::Error error = tooMany(scanner, next);
      return scanner.Fail(next, std::move(error));
    }
  }
}

std::size_t offsetIn(std::string_view text, std::string_view piece) {
  return static_cast<std::size_t>(piece.data() - text.data());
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

bool LineReader::Next(SourceLine& out) {
  if (done_) return false;
  out.Error.reset();
  out.At = FieldOffsets{};
  out.Begin = scanner_.OffsetOf(scanner_.At());
  if (count_ == lex::MAX_INSTRUCTIONS) {
    done_ = true;
    lex::Lexeme next;
    support::Error error = tooMany(scanner_, next);
    out.ErrorAt = scanner_.OffsetOf(next.Text.data());
    out.Error = std::move(error);
    out.End = out.ErrorAt;
    return true;
  }
  failure failed;
  std::string_view digits[2];
  const lineRead read = scanner_.NearEnd()
                            ? readLine<true, true, true>(scanner_, out.Read, failed, digits)
                            : readLine<true, false, true>(scanner_, out.Read, failed, digits);
  if (read == lineRead::End) {
    done_ = true;
    return false;
  }
  if (read == lineRead::Failed) {
    const lex::Token bad = scanner_.Synchronize(failed.at);
    if (bad.Kind == lex::NO_MATCH) {
      out.Error = lex::InvalidInput(bad);
    } else {
      out.Error = std::move(failed.error).error();
    }
    out.ErrorAt = out.Error->Fields().Offset;
    out.End = scanner_.OffsetOf(scanner_.At());
    return true;
  }
  ++count_;
  out.End = scanner_.OffsetOf(scanner_.At());
  const std::string_view text = scanner_.text();
  const Arg& arg = out.Read.OpArg;
  FieldOffsets& at = out.At;
  at.Mnemonic = offsetIn(text, out.Read.OpCode);
  if (arg.Sym) at.Sym = offsetIn(text, *arg.Sym);
  if (arg.Selector) at.Selector = offsetIn(text, *arg.Selector);
  if (arg.Desc) at.Desc = offsetIn(text, *arg.Desc);
  at.SizeDigits = arg.Size ? digits[0] : std::string_view();
  at.FlagDigits = arg.Flag ? digits[1] : std::string_view();
  if (arg.Size) at.Size = offsetIn(text, digits[0]);
  if (arg.Flag) at.Flag = offsetIn(text, digits[1]);
  return true;
}

}  // namespace assembler
