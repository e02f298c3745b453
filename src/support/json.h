// JSON strings for the tools that write their JSON documents straight into
// a buffer (asm-list, asm-dis): every escape a reader needs.
//
//   std::string out = "{\"path\":";
//   support::AppendJsonString(out, path);  // "\"a\\tb.asm\""
#pragma once

#include <string>
#include <string_view>

namespace support {

// Appends `text` as a JSON string: quote and backslash escaped, control bytes
// as \n, \t, ... or \u00XX, valid UTF-8 as it is, and each byte that is not
// valid UTF-8 as \ufffd, the replacement character.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace support
