// Building encoded lines of the machine's bytecode: an opcode followed by
// text operands, each a length byte and the text. Menu blocks are made of
// such lines.
//
//   std::string block;
//   vm::NewLine(block, vm::MOUT, {"back", "0"});  // 00 0a 04 62 61 63 6b 01 30
//   vm::NewLine(block, vm::HALT, {});             // 00 07
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/result.h"
#include "vm/opcodes.h"

namespace vm {

namespace internal {
support::Error textTooBig(std::size_t size);
}  // namespace internal

// Fails with "string size N too big" when `text` is longer than the 255 bytes
// that one length byte can count. Inline: every text operand is checked.
inline support::Status CheckText(std::string_view text) {
  if (text.size() <= 255) return support::Status::Ok();
  return internal::textTooBig(text.size());
}

// Appends `instruction` big-endian, then each of `strargs` as its length byte
// and its bytes. The caller has checked every text with CheckText.
void NewLine(std::string& instructionList, Opcode instruction,
             std::initializer_list<std::string_view> strargs);

}  // namespace vm
