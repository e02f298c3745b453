// How an author writes each instruction: the row of the encoder's shape
// table that the machine reads it in, and a word for each field that row
// writes, in the order the fields stand on a line. Messages that say how to
// write a line take their words from here.
//
//   check::FormOf(vm::INCMP);  // "INCMP TARGET CHOICE"
//   check::FormOf(vm::HALT);   // "HALT"
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "asm/shape.h"
#include "vm/opcodes.h"

namespace check {

struct InstructionForm {
  vm::Opcode Opcode;
  assembler::ShapeRow Row;
  // One word per field the row writes, Sym, Size, Flag, Selector in turn.
  std::array<std::string_view, 3> Words;
};

namespace internal {

using R = assembler::ShapeRow;

inline constexpr InstructionForm forms[] = {
    {vm::NOOP, R::None, {}},
    {vm::CATCH, R::SymSizeFlag, {"TARGET", "FLAG", "VALUE"}},
    {vm::CROAK, R::SizeFlag, {"FLAG", "VALUE"}},
    {vm::LOAD, R::SymSizeLoad, {"SYMBOL", "SIZE"}},
    {vm::RELOAD, R::Sym, {"SYMBOL"}},
    {vm::MAP, R::Sym, {"SYMBOL"}},
    {vm::MOVE, R::Sym, {"TARGET"}},
    {vm::HALT, R::None, {}},
    {vm::INCMP, R::SymSelector, {"TARGET", "CHOICE"}},
    {vm::MSINK, R::None, {}},
    {vm::MOUT, R::SymSelectorMout, {"DISPLAY", "CHOICE"}},
    {vm::MNEXT, R::SymSelector, {"DISPLAY", "CHOICE"}},
    {vm::MPREV, R::SymSelector, {"DISPLAY", "CHOICE"}},
};

// Each opcode has its row, in opcode order; the row is one that the opcode
// can take and has an encoding, and there is a word for each field it
// writes and no more.
constexpr bool formsMatchTheShapeTable() {
  if (std::size(forms) != std::size(vm::internal::opcodeTable)) return false;
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    const InstructionForm& f = forms[i];
    const assembler::ShapeRule& rule = assembler::RuleOf(f.Row);
    if (f.Opcode != i || !rule.Encodable) return false;
    if (rule.Opcodes == assembler::OpcodeRule::Only && rule.Opcode != f.Opcode) return false;
    if (rule.Opcodes == assembler::OpcodeRule::AllBut && rule.Opcode == f.Opcode) return false;
    for (std::size_t k = 0; k < f.Words.size(); ++k) {
      if (f.Words[k].empty() != (k >= rule.Count)) return false;
    }
  }
  return true;
}
static_assert(formsMatchTheShapeTable());

}  // namespace internal

// "INCMP TARGET CHOICE": the mnemonic and the words of its operands.
inline std::string FormOf(vm::Opcode opcode) {
  const InstructionForm& f = internal::forms[opcode];
  std::string out(vm::internal::opcodeTable[opcode].mnemonic);
  for (std::string_view w : f.Words) {
    if (w.empty()) break;
    out.push_back(' ');
    out.append(w);
  }
  return out;
}

// How many operands the usual form of `opcode` has.
inline std::size_t OperandCount(vm::Opcode opcode) {
  return assembler::RuleOf(internal::forms[opcode].Row).Count;
}

}  // namespace check
