/*
 * Turns bytes into spaced hex text and back. ParseHex reads the text in one pass, joining digits
 * two by two, and Bytes folds its error into the returned string.
 */
#include "tests/support/hex.h"

#include "support/text.h"

namespace testsupport {
namespace {

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string Hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (char ch : bytes) {
    // Where char is signed, a byte such as 0xff would otherwise give a negative index into digits.
    const auto c = static_cast<unsigned char>(ch);
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[c >> 4u]);
    out.push_back(digits[c & 0xfu]);
  }
  return out;
}

support::Result<std::string> ParseHex(std::string_view text) {
  std::string out;
  // The first digit of an unfinished pair, or -1 when none waits, since 0 is a digit itself.
  // Blanks and comments leave it set, so "0 7" gives the one byte 7.
  int high = -1;
  bool comment = false;
  for (char c : text) {
    if (comment) {
      comment = c != '\n';
      continue;
    }
    if (c == '#') {
      comment = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n') continue;
    const int d = digit(c);
    if (d < 0) return support::Error(support::Concat("not a hex digit: ", std::string(1, c)));
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<char>(high * 16 + d));
      high = -1;
    }
  }
  if (high >= 0) return support::Error("odd number of hex digits");
  return out;
}

std::string Bytes(std::string_view hex) {
  support::Result<std::string> bytes = ParseHex(hex);
  return bytes ? *bytes : "<bad hex: " + bytes.error().Message() + ">";
}

}  // namespace testsupport
