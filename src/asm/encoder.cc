// Writing a line in its operand shape: the primitives that append the three
// operand kinds, and each row's operands as the shape table lists them.
#include "asm/encoder.h"

#include <cstddef>
#include <utility>

#include "support/text.h"
#include "vm/vm.h"

namespace assembler {
namespace {

// The high byte goes first: an opcode of 3 becomes 00 03.
void writeOpcode(InstructionBytes& buf, vm::Opcode opcode) {
  const char bytes[2] = {static_cast<char>(opcode >> 8), static_cast<char>(opcode & 0xff)};
  buf.append(bytes, sizeof bytes);
}

// One operand of a row, made at compile time from the shape table. The
// table lists only fields that are present.
template <Operand Op>
support::Status writeOperand(InstructionBytes& buf, const Arg& arg) {
  // Each instantiation keeps just the branch that matches its operand. The optionals are
  // dereferenced without a test, so a row may be used only for an Arg that has the fields the row
  // lists.
  if constexpr (Op.Kind == OperandKind::Symbol) {
    if constexpr (Op.Of == Field::Sym) return writeSym(buf, *arg.Sym);
    if constexpr (Op.Of == Field::Selector) return writeSym(buf, *arg.Selector);
    if constexpr (Op.Of == Field::Desc) return writeSym(buf, *arg.Desc);
  }
  // Numbers and flag bytes have no failure case, so these two kinds fall through to the Ok at the
  // end.
  if constexpr (Op.Kind == OperandKind::Number) writeSize(buf, *arg.Size);
  if constexpr (Op.Kind == OperandKind::FlagByte) buf.push_back(static_cast<char>(*arg.Flag));
  if constexpr (Op.Kind == OperandKind::SizeText) {
    // Here the number travels as a symbol of decimal digits: Size 32 gives 02 33 32, where
    // writeSize would give 01 20.
    return writeSym(buf, support::Decimal(*arg.Size));
  }
  if constexpr (Op.Kind == OperandKind::Star) return writeSym(buf, "*");
  return support::Status::Ok();
}

// A row's operands in order, stopping at the first error: straight-line
// code for each row, as the encoder runs for every line.
template <ShapeRow Row, std::size_t... I>
support::Status writeRow(InstructionBytes& buf, const Arg& arg, std::index_sequence<I...>) {
  // The fold assigns each operand's result here and && stops after the first failure, so that
  // failure is what gets returned. A row without operands leaves the status as constructed.
  support::Status status;
  (void)((status = writeOperand<RuleOf(Row).Operands[I]>(buf, arg)).ok() && ...);
  return status;
}

// Turns the row's Count into the index pack 0 to Count - 1, so that each operand can be a template
// argument.
template <ShapeRow Row>
support::Status writeRow(InstructionBytes& buf, const Arg& arg) {
  return writeRow<Row>(buf, arg, std::make_index_sequence<RuleOf(Row).Count>());
}

// Maps the run-time row to its compile-time writer, so a new row needs a case here as well as its
// table entry.
support::Status writeOperands(InstructionBytes& buf, ShapeRow row, const Arg& arg) {
  switch (row) {
    case ShapeRow::None:
      return writeRow<ShapeRow::None>(buf, arg);
    case ShapeRow::Sym:
      return writeRow<ShapeRow::Sym>(buf, arg);
    case ShapeRow::SymSizeLoad:
      return writeRow<ShapeRow::SymSizeLoad>(buf, arg);
    case ShapeRow::SymSizeText:
      return writeRow<ShapeRow::SymSizeText>(buf, arg);
    case ShapeRow::SizeFlag:
      return writeRow<ShapeRow::SizeFlag>(buf, arg);
    case ShapeRow::SymSizeFlag:
      return writeRow<ShapeRow::SymSizeFlag>(buf, arg);
    case ShapeRow::SymSelectorMout:
      return writeRow<ShapeRow::SymSelectorMout>(buf, arg);
    case ShapeRow::StarSelector:
      return writeRow<ShapeRow::StarSelector>(buf, arg);
    case ShapeRow::SymSelector:
      return writeRow<ShapeRow::SymSelector>(buf, arg);
    case ShapeRow::SymSizeSelectorMout:
      return writeRow<ShapeRow::SymSizeSelectorMout>(buf, arg);
    case ShapeRow::SymSizeSelector:
      return writeRow<ShapeRow::SymSizeSelector>(buf, arg);
    // Lines with a number alone or a second symbol without a first have no encoding; encodeOne
    // turns them away before any operand is written.
    case ShapeRow::SizeAlone:
    case ShapeRow::SelectorWithoutSym:
      break;
  }
  return support::Status::Ok();
}

}  // namespace

support::Status writeSym(InstructionBytes& buf, std::string_view text) {
  // The length must fit its single byte: 256 would be stored as 0 and the reader would lose its
  // place. An empty text is valid and writes one zero byte.
  if (text.size() > 255) return vm::CheckText(text);
  buf.push_back(static_cast<char>(text.size()));
  buf.append(text);
  return support::Status::Ok();
}

void writeSize(InstructionBytes& buf, std::uint32_t value) {
  // For 300 (0x012c), n is 2; the loop shifts by 8 and then by 0, and the bytes are 02 01 2c.
  const int n = numSize(value);
  char bytes[5] = {static_cast<char>(n)};
  for (int i = 0; i < n; ++i) {
    bytes[1 + i] = static_cast<char>((value >> (8 * (n - 1 - i))) & 0xff);
  }
  buf.append(bytes, static_cast<std::size_t>(1 + n));
}

support::Result<std::size_t> parseOne(vm::Opcode opcode, const Instruction& instruction,
                                      support::Writer& out, support::ProgressLog* log) {
  InstructionBytes buf;
  // Without a log the Arg text is never needed, so this path skips building it.
  if (log == nullptr) {
    SUPPORT_RETURN_IF_ERROR(encodeOne(buf, opcode, instruction, nullptr));
    return flush(buf, out);
  }
  std::string argText;
  instruction.OpArg.AppendText(argText);
  // LineLog only views argText, which therefore has to outlive the encodeOne call.
  const LineLog lines{log, argText};
  SUPPORT_RETURN_IF_ERROR(encodeOne(buf, opcode, instruction, &lines));
  return flush(buf, out);
}

support::Status encodeOne(InstructionBytes& buf, vm::Opcode opcode, const Instruction& instruction,
                          const LineLog* log) {
  const Arg& arg = instruction.OpArg;
  const Shape shape = ShapeOf(opcode, arg);
  const ShapeRule& rule = shape.Rule();
  // Tested before the opcode is appended, so a line without an encoding leaves the buffer
  // untouched. A symbol that fails later leaves the opcode and any earlier operands behind, and
  // the caller must then drop the buffer, as parseOne does by returning before flush.
  if (!rule.Encodable) {
    support::ErrorFields f;
    f.Text.assign(instruction.OpCode);
    arg.AppendText(f.Detail);
    return support::Error(support::ErrorKind::NoEncoding, std::move(f));
  }
  writeOpcode(buf, opcode);
  // Progress is reported before the operands are written, so a line whose symbol proves too long
  // has already been logged.
  switch (rule.Progress) {
    case ShapeProgress::None:
      break;
    case ShapeProgress::HaveSelector:
      if (log != nullptr) log->Log->Line("have selector ", instruction.OpCode, " ", log->ArgText);
      break;
    case ShapeProgress::HaveSize:
      if (log != nullptr) {
        log->Log->Line("have size ", instruction.OpCode, " ", log->ArgText, " (",
                       support::Decimal(*arg.Size), ")");
      }
      break;
  }
  return writeOperands(buf, shape.Row, arg);
}

}  // namespace assembler
