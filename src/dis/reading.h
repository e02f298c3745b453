// One instruction read back from bytecode, in every way its bytes allow:
// the opcode, then each operand structure of the shape table that fits, and
// whether a plain source line or a menu block can write exactly those bytes.
//
//   dis::Reading found[dis::kMaxReadings];
//   std::size_t n = dis::ReadAt(bytes, 0, found);  // shortest first
//   std::string line;
//   if (n > 0 && found[0].Plain) dis::AppendPlain(line, found[0]);  // "LOAD foo 32"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vm/opcodes.h"

namespace dis {

// The operand structures an encoded instruction can have: texts are symbol
// operands, a number is a number operand, a flag a raw byte.
enum class Operands : std::uint8_t { None, Text, TextNumber, TwoTexts, NumberFlag, TextNumberFlag };

struct Reading {
  std::size_t Offset = 0;  // of the opcode
  std::size_t End = 0;     // one past the last operand byte
  vm::Opcode Opcode = 0;
  Operands Form = Operands::None;
  std::string_view First;   // Text, TextNumber, TwoTexts, TextNumberFlag
  std::string_view Second;  // TwoTexts
  std::uint32_t Number = 0;
  std::uint8_t Flag = 0;
  bool Plain = false;     // a plain source line writes these bytes
  bool MenuLine = false;  // a display line, the HALT or a match line of a menu block
};

inline constexpr std::size_t kMaxReadings = 6;

// The readings of the instruction at `at` that every source could write,
// shortest first and, for one length, the one with a number before the one
// with a text. 0 when no opcode begins at `at`.
std::size_t ReadAt(std::string_view bytes, std::size_t at, Reading (&out)[kMaxReadings]);

// A text that a Sym token of the source is: a lower-case letter or one of
// _ * . ^ < >, then letters, digits and _ (a capital letter starts a mnemonic).
bool IsSymbolText(std::string_view text);
// The decimal text of a 32-bit number: digits without a leading zero, at
// most 4294967295.
bool IsNumberText(std::string_view text);

// The plain source line of a reading whose Plain is set, by the simplest
// form: the fewest operands, numbers in decimal, two symbols in the order
// of their bytes, and `_` for an operand that must be there but is not
// written.
void AppendPlain(std::string& out, const Reading& r);

// The mnemonic of an opcode of the table.
std::string_view Mnemonic(vm::Opcode opcode);

}  // namespace dis
