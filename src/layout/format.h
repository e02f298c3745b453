// The canonical layout of an assembly source: what the token rules let vary
// (blanks and tabs, indentation, the room before a comment, runs of line
// ends, carriage returns) written one way, and nothing else touched, so that
// a source assembles to the same bytes and progress lines before and after,
// with and without the flag preprocessor.
//
//   support::Result<std::string> text = layout::Format("  MOVE\tfoo  # go\r\n");
//   if (!text) return text.error();  // file:1:1: unexpected token "\n"
//   // *text == "MOVE foo  # go\n"
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace layout {

// `text` in the canonical layout (docs/language.md, "Layout"). A text that
// neither the assembler's grammar nor the flag preprocessor's reads is
// refused with the assembler's first error, under the source name "file",
// as asm reports it; a text that one of them reads is formatted, since the
// layout changes no token of either reading.
support::Result<std::string> Format(std::string_view text);

}  // namespace layout
