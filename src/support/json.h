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

// As AppendJsonString for text that is valid UTF-8; for text that is not,
// appends nothing and answers false, so that the caller can write it in a
// way of its own.
bool AppendValidJsonString(std::string& out, std::string_view text);

}  // namespace support
