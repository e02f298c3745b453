// Conversion of digit texts to integers, without exceptions or locale.
//
//   support::Result<std::uint64_t> v = support::ParseUnsigned("0377", 255);
//   // 255: a leading 0 on more than one digit means base 8
//   std::optional<std::int64_t> n = support::ParseInt64("+9");  // 9
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/result.h"

namespace support {

// Why digits do not convert; an error of kind NumberConversion holds it as
// its Reason.
enum class NumberFault : std::uint8_t {
  Syntax,  // a digit outside the base, or no digit
  Range,   // the value grows past the maximum
};

// The words of a fault, as the conversion message ends: "invalid syntax",
// "value out of range".
std::string_view NumberFaultText(NumberFault fault);

// The fault of a NumberConversion error.
inline NumberFault NumberFaultOf(const Error& error) {
  return static_cast<NumberFault>(error.Fields().Reason);
}

// Reads a text of decimal digits as an unsigned number no greater than `max`.
// More than one digit with a leading 0 means the digits after it are octal.
// Digits are taken left to right; the first fault ends the reading with
// "ParseUnsigned: parsing \"TEXT\": invalid syntax" (NumberFault::Syntax)
// or "... value out of range" (NumberFault::Range, past `max`).
Result<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t max);

// Reads an optional + or - followed by one or more decimal digits (leading
// zeros allowed) within the signed 64-bit range; nothing else is accepted.
std::optional<std::int64_t> ParseInt64(std::string_view text);

}  // namespace support
