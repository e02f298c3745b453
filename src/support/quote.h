// Double-quoted rendering of a text with escapes, as error messages show
// token texts and samples, its inverse, and the UTF-8 decoding both rest on
// (the tokeniser counts columns with it too).
//
//   support::Quote("a\tb");            // "\"a\\tb\""
//   support::Unquote("\"a\\tb\"");     // "a\tb"
//   support::CountChars("\xc3\xa9\xff");  // 2: é, then one invalid byte
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/result.h"

namespace support {

// Quotes `text`: backslash and double quote get a backslash; \a \b \f \n \r
// \t \v; other control bytes and bytes that are not valid UTF-8 as \xNN;
// characters that are not printable as \uNNNN or \UNNNNNNNN; all others as
// they are. Hex digits are lower-case.
std::string Quote(std::string_view text);
void AppendQuoted(std::string& out, std::string_view text);

// The inverse of Quote: reads one quoted text back into its bytes. Accepts
// the escapes Quote writes (hex digits in either case) and fails on anything
// Quote never writes unescaped: control bytes, invalid UTF-8, a lone quote.
Result<std::string> Unquote(std::string_view quoted);

// One character decoded from the start of a UTF-8 text.
struct Utf8Char {
  char32_t Code = 0;     // the code point; the byte itself when !Valid
  std::size_t Size = 0;  // bytes taken: 1 to 4, always 1 when !Valid
  bool Valid = false;
};

// Decodes the character at the start of the non-empty `text` under the
// standard rules (no overlong forms, no surrogates, nothing above U+10FFFF).
// A byte that does not begin a valid sequence is taken alone as invalid, so
// decoding resumes at the next byte.
Utf8Char DecodeUtf8(std::string_view text);

// Whether `c` continues a UTF-8 sequence (10xxxxxx), where no character
// starts: a text is cut before one only with its character.
constexpr bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The number of characters of `text`, each invalid byte counted as one.
std::size_t CountChars(std::string_view text);

// The byte length of the first `chars` characters of `text` (all of it when
// it holds fewer), counted as CountChars does.
std::size_t CharsPrefix(std::string_view text, std::size_t chars);

// Whether `code` is shown as it is by Quote: Unicode categories L, M, N, P
// and S, and the blank U+0020.
bool IsPrintable(char32_t code);

}  // namespace support
