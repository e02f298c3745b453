// The fixes that diagnostics carry: the replacement that makes a line what
// its author meant, built where the diagnostic is worded, from the same
// words the message quotes.
//
//   d.Fixes.push_back(check::Replace(at, 4, "MOVE"));  // "Write 'MOVE'"
//   check::DecimalOfHex("x40");                         // "64"
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "check/diagnostic.h"

namespace check {

// [offset, offset + length) of the source becomes `text`; the title is
// "Write 'text'" unless given.
Fix Replace(std::size_t offset, std::size_t length, std::string text, std::string title = {});

// The digits as the decimal they look like: "010" is 10, "00" is 0.
std::string WithoutLeadingZeros(std::string_view digits);
// "x40" (what follows a 0) as decimal, or nothing when it is no
// hexadecimal number that fits in 32 bits.
std::optional<std::string> DecimalOfHex(std::string_view rest);
// Words as one display text: each run of blanks becomes one '_'.
std::string Joined(std::string_view words);
// The choice to give a second entry of `choice`: the next number after a
// number, else the text with the first of 2, 3, ... that no entry takes.
std::string NextFreeChoice(std::string_view choice, std::span<const std::string> taken);

}  // namespace check
