// The instruction encoder: turns one parsed line with a real opcode into its
// bytecode and hands it to the writer in one write. Which operands are
// written, and as which kind, depends on which Arg fields the line has: see
// ShapeOf in asm/shape.h.
//
//   support::StringWriter out;
//   assembler::Instruction load{"LOAD", arg};  // arg: Sym foo, Size 32
//   support::Result<std::size_t> n = assembler::parseOne(vm::LOAD, load, out);
//   // *n == 8, out.data == 00 03 03 66 6f 6f 01 20
//
// Bytecode is a plain run of encoded instructions and menu blocks, with no
// header, separators or padding. One encoded instruction:
//
//   +---------+---------+------------+------------+------------+
//   | opcode (2 bytes,  | operand    | operand    | operand    |  0 to 3
//   | big-endian)       |            |            |            |  operands
//   +---------+---------+------------+------------+------------+
//
// The three operand kinds:
//
//   symbol  +-----+----------------+  L = length of the text, 0..255
//           |  L  | L bytes        |
//           +-----+----------------+
//   number  +-----+----------------+  N = significant bytes, 1..4; the value
//           |  N  | N bytes, BE    |  0 is 01 00
//           +-----+----------------+
//   flag    +-----+                   the Flag value itself, no length byte
//           |  F  |
//           +-----+
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "asm/ast.h"
#include "asm/shape.h"
#include "support/progress.h"
#include "support/result.h"
#include "support/text.h"
#include "support/writer.h"
#include "vm/opcodes.h"

namespace assembler {

// Number of significant bytes of `value`, 1 to 4 (1 for zero, which is
// written as one zero byte).
constexpr int numSize(std::uint32_t value) {
  if (value <= 0xff) return 1;
  if (value <= 0xffff) return 2;
  if (value <= 0xffffff) return 3;
  return 4;
}

// One instruction's bytes, in place: the opcode and at most two symbol
// operands of 255 bytes, or a symbol, a number and a flag byte. Every writer
// checks a symbol's length before it appends, so the bytes always fit.
class InstructionBytes {
 public:
  void push_back(char c) { bytes_[size_++] = c; }
  void append(std::string_view piece) {
    size_ = static_cast<std::size_t>(support::CopyBytes(bytes_ + size_, piece) - bytes_);
  }
  void append(const char* piece, std::size_t n) { append(std::string_view(piece, n)); }
  std::string_view View() const { return std::string_view(bytes_, size_); }

 private:
  char bytes_[2 + 2 * 256];
  std::size_t size_ = 0;
};

// The primitives append to an instruction buffer and never write.
// Fails with "string size N too big" past 255 bytes; then nothing is appended.
support::Status writeSym(InstructionBytes& buf, std::string_view text);
void writeSize(InstructionBytes& buf, std::uint32_t value);
// The buffer in one write to `out`, with the count that `out` reported.
inline support::Result<std::size_t> flush(const InstructionBytes& buf, support::Writer& out) {
  return out.Write(buf.View());
}

// Encodes `instruction` under `opcode` in the shape that ShapeOf gives and
// writes it to `out` in one write, returning the count that `out` reported;
// the line's progress line, if it has one, goes to `log` when one is given.
// A line whose fields have no encoding (a number alone, as in HALT 5, or a
// second symbol without a first, as in MOVE 1 foo) fails with
// "no encoding for " and the line's text form. On any error nothing of the
// line reaches `out`.
support::Result<std::size_t> parseOne(vm::Opcode opcode, const Instruction& instruction,
                                      support::Writer& out, support::ProgressLog* log = nullptr);
// Where a line's progress lines go, and the line's Arg text form
// (Arg::AppendText), which they print.
struct LineLog {
  support::ProgressLog* Log;
  std::string_view ArgText;
};

// The bytes that parseOne writes, with its checks and progress lines (to
// `log`, when given), into `buf`, for a caller that makes the write itself.
// `buf` is empty before.
support::Status encodeOne(InstructionBytes& buf, vm::Opcode opcode, const Instruction& instruction,
                          const LineLog* log);

}  // namespace assembler
