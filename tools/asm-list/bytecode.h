// Telling bytecode apart from source: every encoded instruction begins with
// the byte 00 and an opcode byte, and no source can begin with a NUL, so a
// file that does is assembled bytecode given where a source was expected.
#pragma once

#include <string_view>

namespace asmlist {

inline bool LooksLikeBytecode(std::string_view text) {
  return text.size() >= 2 && text[0] == '\0' && static_cast<unsigned char>(text[1]) <= 12;
}

inline constexpr std::string_view kBytecodeMessage =
    "this looks like bytecode, not assembly source; asm-dis prints it as source";

}  // namespace asmlist
