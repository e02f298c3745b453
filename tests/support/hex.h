// Bytes as hex and back, the form that test expectations and failure
// messages use.
//
//   testsupport::Hex("\x00\x07")          // "00 07"
//   testsupport::ParseHex("00 07 # HALT")  // ok: "\x00\x07"
//   testsupport::Bytes("00 07")           // "\x00\x07", for literals known good
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace testsupport {

// Lower-case pairs separated by one blank.
std::string Hex(std::string_view bytes);

// Pairs of hex digits in either case; blanks, tabs and line feeds between
// digits are ignored and `#` starts a comment that runs to the end of its
// line. Fails on any other character and on an odd number of digits.
support::Result<std::string> ParseHex(std::string_view text);

// ParseHex for literals in test code: an invalid literal gives the text
// "<bad hex: why>", which matches no real output.
std::string Bytes(std::string_view hex);

}  // namespace testsupport
