// Operand shapes: the rules that pick, from the fields a line has, which
// operands are written in which order, and the primitives that append them.
#include "asm/encoder.h"

#include "support/progress.h"
#include "support/text.h"
#include "vm/vm.h"

namespace assembler {
namespace {

// Numbers written as symbol operands: the plain decimal text.
support::Status writeSizeAsSym(std::string& buf, std::uint32_t value) {
  std::string digits;  // ten digits at most: no allocation
  support::AppendUint(digits, value);
  return writeSym(buf, digits);
}

// The shape operations. parseOne has checked that each field they read is
// present.

support::Status parseTwoSym(std::string& buf, const Arg& arg) {
  if (arg.Size) {
    SUPPORT_RETURN_IF_ERROR(writeSym(buf, *arg.Sym));
    return writeSizeAsSym(buf, *arg.Size);
  }
  // "* next" and "next *" are the same match; the machine expects the
  // wildcard last.
  if (*arg.Sym == "*") {
    SUPPORT_RETURN_IF_ERROR(writeSym(buf, *arg.Selector));
    return writeSym(buf, "*");
  }
  SUPPORT_RETURN_IF_ERROR(writeSym(buf, *arg.Sym));
  return writeSym(buf, *arg.Selector);
}

support::Status parseTwoSymReverse(std::string& buf, const Arg& arg) {
  SUPPORT_RETURN_IF_ERROR(writeSym(buf, *arg.Sym));
  return writeSym(buf, *arg.Selector);
}

support::Status parseSig(std::string& buf, const Arg& arg) {
  SUPPORT_RETURN_IF_ERROR(writeSym(buf, *arg.Sym));
  writeSize(buf, *arg.Size);
  buf.push_back(static_cast<char>(*arg.Flag));
  return support::Status::Ok();
}

support::Status parseSized(std::string& buf, const Arg& arg) {
  SUPPORT_RETURN_IF_ERROR(writeSym(buf, *arg.Sym));
  writeSize(buf, *arg.Size);
  return support::Status::Ok();
}

support::Status parseFlagged(std::string& buf, const Arg& arg) {
  writeSize(buf, *arg.Size);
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

// The Instruction text form, from the Arg text form the caller made.
void appendInstructionText(std::string& out, const Instruction& instruction,
                           std::string_view argText) {
  out.append(instruction.OpCode).append(" ").append(argText);
}

support::Status writeOperands(std::string& buf, vm::Opcode opcode, const Instruction& instruction,
                              std::string_view argText) {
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
  if (arg.Sym) return writeSym(buf, *arg.Sym);
  return support::Status::Ok();
}

support::Result<std::size_t> flush(const std::string& buf, support::Writer& out) {
  return out.Write(buf);
}

}  // namespace

// The primitives append each element in one piece: they run for every
// operand of every line.
void writeOpcode(std::string& buf, vm::Opcode opcode) {
  const char bytes[2] = {static_cast<char>(opcode >> 8), static_cast<char>(opcode & 0xff)};
  buf.append(bytes, sizeof bytes);
}

support::Status writeSym(std::string& buf, std::string_view text) {
  SUPPORT_RETURN_IF_ERROR(vm::CheckText(text));
  buf.push_back(static_cast<char>(text.size()));
  buf.append(text);
  return support::Status::Ok();
}

void writeSize(std::string& buf, std::uint32_t value) {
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
  std::string buf;
  return parseOne(opcode, instruction, argText, buf, out);
}

support::Result<std::size_t> parseOne(vm::Opcode opcode, const Instruction& instruction,
                                      std::string_view argText, std::string& buf,
                                      support::Writer& out) {
  if (!hasEncoding(instruction.OpArg)) {
    std::string message = "no encoding for ";
    appendInstructionText(message, instruction, argText);
    return support::Error(std::move(message));
  }
  buf.clear();
  writeOpcode(buf, opcode);
  SUPPORT_RETURN_IF_ERROR(writeOperands(buf, opcode, instruction, argText));
  return flush(buf, out);
}

}  // namespace assembler
