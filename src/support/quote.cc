// Quoting of texts for messages and its inverse. Which characters are
// printable comes from the generated range table in printable.inc.
#include "support/quote.h"

#include <cstdint>

#include "support/text.h"

namespace support {
namespace {

// Turns bytes into a quoted, escaped text and reads such a text back, with one strict UTF-8
// decoder under both directions. AppendQuoted and Unquote step through their input with
// DecodeUtf8, so they agree on what counts as a valid character. Whether a decoded character is
// shown as it is or escaped is settled by a binary search in a range table that is checked while
// compiling. No state is kept between calls.
struct CodeRange {
  char32_t first;
  char32_t last;
};

constexpr CodeRange printableRanges[] = {
#include "support/printable.inc"
};

constexpr bool rangesSortedAndDisjoint() {
  for (std::size_t i = 0; i < std::size(printableRanges); ++i) {
    if (printableRanges[i].first > printableRanges[i].last) return false;
    // Ranges that merely touch are refused too: 1-4 followed by 5-9 gives 4 + 1 >= 5 and must be
    // written as 1-9.
    if (i > 0 && printableRanges[i - 1].last + 1 >= printableRanges[i].first) return false;
  }
  return true;
}
static_assert(rangesSortedAndDisjoint(), "printable.inc must hold sorted, merged ranges");

// Binary search over the half-open index span [lo, hi), while `last` is itself part of its range.
// A code in a gap or beyond the table ends with lo == hi and is not printable.
constexpr bool printable(char32_t code) {
  std::size_t lo = 0;
  std::size_t hi = std::size(printableRanges);
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (code < printableRanges[mid].first) {
      hi = mid;
    } else if (code > printableRanges[mid].last) {
      lo = mid + 1;
    } else {
      return true;
    }
  }
  return false;
}
// These samples pin the generated table, so a wrong one stops the build instead of quietly
// changing what gets escaped.
static_assert(printable(U' ') && printable(U'~') && !printable(0x7f));
static_assert(printable(0xe9) && printable(0x301) && printable(0x1f600));  // é, a mark, an emoji
static_assert(!printable(0x85) && !printable(0xa0) && !printable(0xad));   // C1, NBSP, soft hyphen
static_assert(!printable(0x200b) && !printable(0x2028) && !printable(0xfeff));
static_assert(!printable(0xe000) && !printable(0x10ffff) && !printable(0x110000));

constexpr char hexDigits[] = "0123456789abcdef";

// Writes the highest hex digit first and pads with zeros: 0x7f with two digits shifts by 4, then
// 0, giving "7f". Bits above `digits` places would be dropped, so callers pick a width that holds
// the value.
void appendHex(std::string& out, char letter, std::uint32_t value, int digits) {
  out.push_back('\\');
  out.push_back(letter);
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out.push_back(hexDigits[(value >> shift) & 0xf]);
  }
}

// The letter of a byte's one-letter escape, or 0 when it has none.
char escapeLetter(unsigned char c) {
  // Must mirror escapedByte: a letter added only here would be written by AppendQuoted and then
  // refused by Unquote.
  switch (c) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    case '\v':
      return 'v';
    case '"':
      return '"';
    case '\\':
      return '\\';
    default:
      return 0;
  }
}

// The byte that a one-letter escape stands for, or -1 for an unknown letter.
int escapedByte(char letter) {
  switch (letter) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    case '"':
      return '"';
    case '\\':
      return '\\';
    default:
      return -1;
  }
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Does not check `code`; Unquote rejects surrogates and values above 0x10ffff before calling. For
// U+00E9, 0xe9 >> 6 is 3 and the low six bits are 0x29, which gives the bytes c3 a9.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
}

// `offset` counts from zero and includes the opening quote.
Error unquoteError(std::string_view what, std::size_t offset) {
  std::string message(what);
  message.append(" at byte ");
  AppendUint(message, offset);
  return Error(std::move(message));
}

}  // namespace

Utf8Char DecodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  const Utf8Char invalid{lead, 1, false};
  if (lead < 0x80) return {lead, 1, true};
  std::size_t size = 0;
  char32_t code = 0;
  // The allowed range of the second byte rules out overlong forms,
  // surrogates and code points above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  // Leads 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xc2 && lead <= 0xdf) {
    size = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    size = 3;
    code = lead & 0x0f;
    // After e0, a second byte below a0 would encode less than U+0800; after ed, one above 9f would
    // reach the surrogates at U+D800.
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    size = 4;
    code = lead & 0x07;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return invalid;
  }
  // Checked before the loop so that byte(i) stays inside the text; a sequence cut short yields its
  // lead byte alone as invalid.
  if (text.size() < size) return invalid;
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned char c = byte(i);
    if (c < low || c > high) return invalid;
    // The narrowed range holds for the second byte only. For e2 82 ac, `code` goes 0x2, 0x82,
    // 0x20ac.
    low = 0x80;
    high = 0xbf;
    code = (code << 6) | (c & 0x3f);
  }
  return {code, size, true};
}

std::size_t CountChars(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // ASCII skips the decoder with the same result. Size is at least 1, so the loop always
    // advances.
    i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : DecodeUtf8(text.substr(i)).Size;
    ++count;
  }
  return count;
}

std::size_t CharsPrefix(std::string_view text, std::size_t chars) {
  std::size_t i = 0;
  for (; chars > 0 && i < text.size(); --chars) i += DecodeUtf8(text.substr(i)).Size;
  return i;
}

bool IsPrintable(char32_t code) { return printable(code); }

void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      // Asked before isControl, since line feed, tab and others are control bytes too and would
      // otherwise come out as \xNN.
      if (char letter = escapeLetter(c)) {
        out.push_back('\\');
        out.push_back(letter);
      } else if (isControl(c)) {
        appendHex(out, 'x', c, 2);
      } else {
        out.push_back(static_cast<char>(c));
      }
      ++i;
      continue;
    }
    const Utf8Char ch = DecodeUtf8(text.substr(i));
    // Only the lead byte is escaped and the next one is decoded afresh: c3 28 becomes \xc3
    // followed by a plain parenthesis.
    if (!ch.Valid) {
      appendHex(out, 'x', c, 2);
    } else if (printable(ch.Code)) {
      out.append(text.substr(i, ch.Size));
    } else if (ch.Code <= 0xffff) {
      appendHex(out, 'u', ch.Code, 4);
    } else {
      appendHex(out, 'U', ch.Code, 8);
    }
    i += ch.Size;
  }
  out.push_back('"');
}

std::string Quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text);
  return out;
}

Result<std::string> Unquote(std::string_view quoted) {
  if (quoted.empty() || quoted[0] != '"') return Error("missing opening double quote");
  std::string out;
  std::size_t i = 1;
  for (;;) {
    if (i >= quoted.size()) return Error("missing closing double quote");
    const unsigned char c = static_cast<unsigned char>(quoted[i]);
    if (c == '"') break;
    if (c != '\\') {
      // Needs its own test because DecodeUtf8 accepts control bytes as valid one-byte characters.
      if (isControl(c)) return unquoteError("unescaped control character", i);
      const Utf8Char ch = DecodeUtf8(quoted.substr(i));
      if (!ch.Valid) return unquoteError("invalid UTF-8 byte", i);
      out.append(quoted.substr(i, ch.Size));
      i += ch.Size;
      continue;
    }
    // Remembers the backslash, so that errors found further on point at the start of the escape.
    const std::size_t start = i;
    if (++i >= quoted.size()) return Error("missing closing double quote");
    const char letter = quoted[i++];
    // Zero marks a letter that takes no hex digits and is looked up in escapedByte.
    const int digits = letter == 'x' ? 2 : letter == 'u' ? 4 : letter == 'U' ? 8 : 0;
    if (digits == 0) {
      const int b = escapedByte(letter);
      if (b < 0) return unquoteError("unknown escape sequence", start);
      out.push_back(static_cast<char>(b));
      continue;
    }
    std::uint32_t value = 0;
    for (int d = 0; d < digits; ++d, ++i) {
      // Text that ends too early counts as a bad digit. Eight digits exactly fill the 32 bits of
      // `value`, so the shift loses nothing.
      const int v = i < quoted.size() ? hexValue(quoted[i]) : -1;
      if (v < 0) return unquoteError("invalid hex digit in escape sequence", start);
      value = (value << 4) | static_cast<std::uint32_t>(v);
    }
    // \x stands for a raw byte, not a code point: \xff gives back the single byte ff, so the
    // result need not be valid UTF-8.
    if (letter == 'x') {
      out.push_back(static_cast<char>(value));
    } else if (value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
      return unquoteError("escape sequence names no valid code point", start);
    } else {
      appendUtf8(out, value);
    }
  }
  // The loop leaves `i` on the closing quote, which must be the last byte.
  if (i + 1 != quoted.size())
    return unquoteError("unexpected text after closing double quote", i + 1);
  return out;
}

}  // namespace support
