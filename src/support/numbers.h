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

// Reads a text of decimal digits as an unsigned number no greater than `max`.
// More than one digit with a leading 0 means the digits after it are octal.
// Digits are taken left to right; the first fault ends the reading with
// "ParseUnsigned: parsing \"TEXT\": invalid syntax" (a digit outside the
// base, or no digit) or "... value out of range" (past `max`).
Result<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t max);

// Reads an optional + or - followed by one or more decimal digits (leading
// zeros allowed) within the signed 64-bit range; nothing else is accepted.
std::optional<std::int64_t> ParseInt64(std::string_view text);

}  // namespace support
