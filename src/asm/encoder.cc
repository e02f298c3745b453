// Operand shapes: the rules that pick, from the fields a line has, which
// operands are written in which order, and the primitives that append them.
#include "asm/encoder.h"

#include "support/progress.h"
#include "support/text.h"
#include "vm/vm.h"

namespace assembler {
namespace {

// The primitives, for either kind of buffer; each element goes in one
// piece, as they run for every operand of every line.
template <typename Buf>
void opcodeInto(Buf& buf, vm::Opcode opcode) {
  const char bytes[2] = {static_cast<char>(opcode >> 8), static_cast<char>(opcode & 0xff)};
  buf.append(bytes, sizeof bytes);
}

template <typename Buf>
support::Status symInto(Buf& buf, std::string_view text) {
  if (text.size() > 255) return vm::CheckText(text);
  buf.push_back(static_cast<char>(text.size()));
  buf.append(text);
  return support::Status::Ok();
}

template <typename Buf>
void sizeInto(Buf& buf, std::uint32_t value) {
  const int n = numSize(value);
  char bytes[5] = {static_cast<char>(n)};
  for (int i = 0; i < n; ++i) {
    bytes[1 + i] = static_cast<char>((value >> (8 * (n - 1 - i))) & 0xff);
  }
  buf.append(bytes, static_cast<std::size_t>(1 + n));
}

// Numbers written as symbol operands: the plain decimal text.
template <typename Buf>
support::Status sizeAsSymInto(Buf& buf, std::uint32_t value) {
  return symInto(buf, support::Decimal(value));
}

// The shape operations. parseOne has checked that each field they read is
// present.

template <typename Buf>
support::Status parseTwoSym(Buf& buf, const Arg& arg) {
  if (arg.Size) {
    SUPPORT_RETURN_IF_ERROR(symInto(buf, *arg.Sym));
    return sizeAsSymInto(buf, *arg.Size);
  }
  // "* next" and "next *" are the same match; the machine expects the
  // wildcard last.
  if (*arg.Sym == "*") {
    SUPPORT_RETURN_IF_ERROR(symInto(buf, *arg.Selector));
    return symInto(buf, "*");
  }
  SUPPORT_RETURN_IF_ERROR(symInto(buf, *arg.Sym));
  return symInto(buf, *arg.Selector);
}

template <typename Buf>
support::Status parseTwoSymReverse(Buf& buf, const Arg& arg) {
  SUPPORT_RETURN_IF_ERROR(symInto(buf, *arg.Sym));
  return symInto(buf, *arg.Selector);
}

template <typename Buf>
support::Status parseSig(Buf& buf, const Arg& arg) {
  SUPPORT_RETURN_IF_ERROR(symInto(buf, *arg.Sym));
  sizeInto(buf, *arg.Size);
  buf.push_back(static_cast<char>(*arg.Flag));
  return support::Status::Ok();
}

template <typename Buf>
support::Status parseSized(Buf& buf, const Arg& arg) {
  SUPPORT_RETURN_IF_ERROR(symInto(buf, *arg.Sym));
  sizeInto(buf, *arg.Size);
  return support::Status::Ok();
}

template <typename Buf>
support::Status parseFlagged(Buf& buf, const Arg& arg) {
  sizeInto(buf, *arg.Size);
  buf.push_back(static_cast<char>(*arg.Flag));
  return support::Status::Ok();
}

// Every shape writes Sym except the number-and-flag one, so a line without
// Sym is encodable only as that shape or with no operands at all.
bool hasEncoding(const Arg& arg) {
  if (arg.Sym) return true;
  if (arg.Selector) return false;
  return !arg.Size || arg.Flag;
}

support::Status writeOperands(InstructionBytes& buf, vm::Opcode opcode,
                              const Instruction& instruction, std::string_view argText) {
  const Arg& arg = instruction.OpArg;
  if (arg.Selector) {
    support::Progress().Line("have selector ", instruction.OpCode, " ", argText);
    if (opcode == vm::MOUT) return parseTwoSymReverse(buf, arg);
    return parseTwoSym(buf, arg);
  }
  if (arg.Size) {
    support::Progress().Line("have size ", instruction.OpCode, " ", argText, " (",
                             support::Decimal(*arg.Size), ")");
    if (!arg.Sym) return parseFlagged(buf, arg);
    if (arg.Flag) return parseSig(buf, arg);
    if (opcode == vm::LOAD) return parseSized(buf, arg);
    return parseTwoSym(buf, arg);
  }
  if (arg.Sym) return symInto(buf, *arg.Sym);
  return support::Status::Ok();
}

}  // namespace

void writeOpcode(std::string& buf, vm::Opcode opcode) { opcodeInto(buf, opcode); }
support::Status writeSym(std::string& buf, std::string_view text) { return symInto(buf, text); }
void writeSize(std::string& buf, std::uint32_t value) { sizeInto(buf, value); }

support::Result<std::size_t> parseOne(vm::Opcode opcode, const Instruction& instruction,
                                      support::Writer& out) {
  std::string argText;
  instruction.OpArg.AppendText(argText);
  return parseOne(opcode, instruction, argText, out);
}

support::Result<std::size_t> parseOne(vm::Opcode opcode, const Instruction& instruction,
                                      std::string_view argText, support::Writer& out) {
  InstructionBytes buf;
  SUPPORT_RETURN_IF_ERROR(encodeOne(buf, opcode, instruction, argText));
  return out.Write(buf.View());
}

support::Status encodeOne(InstructionBytes& buf, vm::Opcode opcode, const Instruction& instruction,
                          std::string_view argText) {
  if (!hasEncoding(instruction.OpArg)) {
    support::ErrorFields f;
    f.Text.assign(instruction.OpCode);
    f.Detail.assign(argText);
    return support::Error(support::ErrorKind::NoEncoding, std::move(f));
  }
  opcodeInto(buf, opcode);
  return writeOperands(buf, opcode, instruction, argText);
}

}  // namespace assembler
