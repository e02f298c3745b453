// Digit conversion for operands and flag values.
#include "support/numbers.h"

#include <utility>

namespace support {
namespace {

// Stores the fault twice: as words in Detail for the message, and as a number in Reason, which
// NumberFaultOf casts back.
Error numberError(std::string_view text, NumberFault fault) {
  ErrorFields f;
  f.Text.assign(text);
  f.Detail.assign(NumberFaultText(fault));
  f.Reason = static_cast<std::uint8_t>(fault);
  return Error(ErrorKind::NumberConversion, std::move(f));
}

}  // namespace

std::string_view NumberFaultText(NumberFault fault) {
  switch (fault) {
    case NumberFault::Syntax:
      return "invalid syntax";
    case NumberFault::Range:
      return "value out of range";
  }
  return "invalid syntax";
}

Result<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t max) {
  std::uint64_t base = 10;
  std::string_view digits = text;
  // A lone "0" stays decimal, so removing the prefix leaves at least one digit.
  if (digits.size() > 1 && digits[0] == '0') {
    base = 8;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return numberError(text, NumberFault::Syntax);
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || static_cast<std::uint64_t>(c - '0') >= base) {
      return numberError(text, NumberFault::Syntax);
    }
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. With max 255, "256" has value 25 at the 6, and (255 -
    // 6) / 10 is 24, so it is out of range; the last 5 of "255" gives 25 and passes. Checking d >
    // max first keeps max - d from wrapping.
    if (d > max || value > (max - d) / base) return numberError(text, NumberFault::Range);
    value = value * base + d;
  }
  return value;
}

std::optional<std::int64_t> ParseInt64(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate the magnitude; the negative range is one larger.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (value > (limit - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  // Negates in unsigned arithmetic, because the magnitude 2^63 of the smallest number does not fit
  // the signed type.
  if (negative) return static_cast<std::int64_t>(~value + 1);
  return static_cast<std::int64_t>(value);
}

}  // namespace support
