// Encoded lines: opcode and text operands.
#include "vm/vm.h"

#include <utility>

namespace vm {

// Encodes instructions onto a byte string and makes the error for an operand text too long to
// encode.
support::Error internal::textTooBig(std::size_t size) {
  support::ErrorFields f;
  f.Value = size;
  return support::Error(support::ErrorKind::StringTooBig, std::move(f));
}

void NewLine(std::string& instructionList, Opcode instruction,
             std::initializer_list<std::string_view> strargs) {
  instructionList.push_back(static_cast<char>(instruction >> 8));
  instructionList.push_back(static_cast<char>(instruction & 0xff));
  for (std::string_view text : strargs) {
    // The cast keeps the low eight bits, so 256 would be stored as 0; hence the 255-byte limit.
    instructionList.push_back(static_cast<char>(text.size()));
    instructionList.append(text);
  }
}

}  // namespace vm
