// The few pieces of JSON that the listing needs, written straight into a
// buffer: strings with every escape a reader needs, and numbers.
//
//   std::string out = "{\"path\":";
//   asmlist::AppendJsonString(out, path);  // "\"a\\tb.asm\""
#pragma once

#include <string>
#include <string_view>

namespace asmlist {

// Appends `text` as a JSON string: quote and backslash escaped, control bytes
// as \n, \t, ... or \u00XX, valid UTF-8 as it is, and each byte that is not
// valid UTF-8 as \ufffd, the replacement character.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace asmlist
