// One instruction read back from bytecode, in every way its bytes allow:
// the opcode, then the operands of each row of the encoder's shape table
// that fits, and whether a plain source line or a menu block writes exactly
// those bytes.
//
//   dis::Reading found[dis::kMaxReadings];
//   std::size_t n = dis::ReadAt(bytes, 0, found);  // shortest first
//   std::string line;
//   if (n > 0 && found[0].Plain) dis::AppendPlain(line, found[0]);  // "LOAD foo 32"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "asm/ast.h"
#include "asm/menu/menu.h"
#include "asm/shape.h"
#include "vm/opcodes.h"

namespace dis {

struct Reading {
  std::size_t Offset = 0;  // of the opcode
  std::size_t End = 0;     // one past the last operand byte
  vm::Opcode Opcode = 0;
  // The simplest source line that writes these bytes, when there is one:
  // the row of the shape table that its fields take, and the fields, their
  // texts pointing into the bytes (or "_" for one written nowhere).
  bool Plain = false;
  assembler::ShapeRow Row = assembler::ShapeRow::None;
  assembler::Arg Fields;
  // A line of a menu block: the HALT between its halves, or the two texts
  // of a display line (MOUT, MNEXT, MPREV: display, choice) or of a match
  // line (INCMP: target, choice), which the batcher writes as they are.
  bool MenuLine = false;
  std::string_view First, Second;
};

// The readings of one offset end at different offsets: after no operand,
// one, two or three, the second a text or a number, which take the same
// bytes.
inline constexpr std::size_t kMaxReadings = 5;

// Whether an opcode of the table begins at `at`: 00 and a byte up to the
// highest. Inline, as the passes ask it at nearly every offset.
inline bool OpcodeAt(std::string_view bytes, std::size_t at) {
  return bytes.size() - at >= 2 && bytes[at] == '\0' &&
         static_cast<unsigned char>(bytes[at + 1]) <= vm::internal::MAX;
}

// The readings of the instruction at `at` that some source writes, shortest
// first. 0 when no opcode begins at `at`.
std::size_t ReadAt(std::string_view bytes, std::size_t at, Reading (&out)[kMaxReadings]);
// Where those readings end, in no order, for the passes that need no more.
std::size_t EndsAt(std::string_view bytes, std::size_t at, std::size_t (&ends)[kMaxReadings]);

// The decimal text of a 32-bit number, as the encoder writes a Size in a
// symbol operand: digits without a leading zero, at most 4294967295.
bool IsNumberText(std::string_view text);

// The plain source line of a reading whose Plain is set: the mnemonic and
// its fields in the order a line gives them; `size`, when given, is written
// in place of the number of Size (a flag's name).
void AppendPlain(std::string& out, const Reading& r, std::string_view size = {});

// Whether `opcode` is that of a menu entry's display line, by the batcher's
// table (MOUT, MNEXT, MPREV).
constexpr bool IsDisplayOpcode(vm::Opcode opcode) {
  for (const assembler::menu::batchRow& row : assembler::menu::batchCode) {
    if (row.display == opcode) return true;
  }
  return false;
}
static_assert(IsDisplayOpcode(vm::MOUT) && IsDisplayOpcode(vm::MPREV) &&
              !IsDisplayOpcode(vm::INCMP));

// The mnemonic of an opcode of the table.
std::string_view Mnemonic(vm::Opcode opcode);

}  // namespace dis
