// Double-quoted rendering of a text with escapes, as error messages show
// token texts and samples: "MOVE \"a\"\n" and the like.
//
//   support::Quote("a\tb");  // "\"a\\tb\""
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace support {

// Quotes `text`: backslash and double quote get a backslash; \a \b \f \n \r
// \t \v; other control bytes and bytes that are not valid UTF-8 as \xNN;
// characters that are not printable as \uNNNN or \UNNNNNNNN; all others as
// they are.
std::string Quote(std::string_view text);
void AppendQuoted(std::string& out, std::string_view text);

// The inverse of Quote: reads one quoted text back into its bytes.
Result<std::string> Unquote(std::string_view quoted);

}  // namespace support
