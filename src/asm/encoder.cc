// Writing a line in its operand shape: the primitives that append the three
// operand kinds, and the walk over the operands that ShapeOf lists.
#include "asm/encoder.h"

#include <utility>

#include "support/progress.h"
#include "support/text.h"
#include "vm/vm.h"

namespace assembler {
namespace {

void writeOpcode(InstructionBytes& buf, vm::Opcode opcode) {
  const char bytes[2] = {static_cast<char>(opcode >> 8), static_cast<char>(opcode & 0xff)};
  buf.append(bytes, sizeof bytes);
}

std::string_view textOf(const Arg& arg, Field f) {
  switch (f) {
    case Field::Sym:
      return *arg.Sym;
    case Field::Selector:
      return *arg.Selector;
    case Field::Desc:
      return *arg.Desc;
    case Field::Size:
    case Field::Flag:
      break;
  }
  return {};
}

// ShapeOf lists only fields that are present.
support::Status writeOperand(InstructionBytes& buf, const Arg& arg, Operand op) {
  switch (op.Kind) {
    case OperandKind::Symbol:
      return writeSym(buf, textOf(arg, op.Of));
    case OperandKind::Number:
      writeSize(buf, *arg.Size);
      return support::Status::Ok();
    case OperandKind::FlagByte:
      buf.push_back(static_cast<char>(*arg.Flag));
      return support::Status::Ok();
    case OperandKind::SizeText:
      return writeSym(buf, support::Decimal(*arg.Size));
    case OperandKind::Star:
      return writeSym(buf, "*");
  }
  return support::Status::Ok();
}

}  // namespace

support::Status writeSym(InstructionBytes& buf, std::string_view text) {
  if (text.size() > 255) return vm::CheckText(text);
  buf.push_back(static_cast<char>(text.size()));
  buf.append(text);
  return support::Status::Ok();
}

void writeSize(InstructionBytes& buf, std::uint32_t value) {
  const int n = numSize(value);
  char bytes[5] = {static_cast<char>(n)};
  for (int i = 0; i < n; ++i) {
    bytes[1 + i] = static_cast<char>((value >> (8 * (n - 1 - i))) & 0xff);
  }
  buf.append(bytes, static_cast<std::size_t>(1 + n));
}

support::Result<std::size_t> parseOne(vm::Opcode opcode, const Instruction& instruction,
                                      support::Writer& out) {
  std::string argText;
  instruction.OpArg.AppendText(argText);
  InstructionBytes buf;
  SUPPORT_RETURN_IF_ERROR(encodeOne(buf, opcode, instruction, argText));
  return flush(buf, out);
}

support::Status encodeOne(InstructionBytes& buf, vm::Opcode opcode, const Instruction& instruction,
                          std::string_view argText) {
  const Arg& arg = instruction.OpArg;
  const Shape shape = ShapeOf(opcode, arg);
  const ShapeSpec& spec = shape.Spec();
  if (!spec.Encodable) {
    support::ErrorFields f;
    f.Text.assign(instruction.OpCode);
    f.Detail.assign(argText);
    return support::Error(support::ErrorKind::NoEncoding, std::move(f));
  }
  writeOpcode(buf, opcode);
  switch (spec.Progress) {
    case ShapeProgress::None:
      break;
    case ShapeProgress::HaveSelector:
      support::Progress().Line("have selector ", instruction.OpCode, " ", argText);
      break;
    case ShapeProgress::HaveSize:
      support::Progress().Line("have size ", instruction.OpCode, " ", argText, " (",
                               support::Decimal(*arg.Size), ")");
      break;
  }
  for (std::size_t i = 0; i < spec.Count; ++i) {
    SUPPORT_RETURN_IF_ERROR(writeOperand(buf, arg, spec.Operands[i]));
  }
  return support::Status::Ok();
}

}  // namespace assembler
