// The encoder's choice of operand shape, as data: from the opcode and the
// Arg fields a line has, which row of the shape table applies, which operands
// it writes in which order and as which kind, which progress line it gives
// and which present fields it drops. The encoder writes what ShapeOf says;
// asm-list, the fuzzers and the test decoder read the same record.
//
//   assembler::Shape s = assembler::ShapeOf(vm::MOVE, arg);  // arg: Sym foo, Size 32
//   // s.Row == ShapeRow::SymSizeText: symbol "foo", then the symbol "32";
//   // s.Rule().Progress == ShapeProgress::HaveSize, s.Dropped == 0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "asm/ast.h"
#include "vm/opcodes.h"

namespace assembler {

enum class Field : std::uint8_t { Sym, Size, Flag, Selector, Desc };

// A set of fields, a bit each.
using FieldSet = std::uint8_t;
constexpr FieldSet Bit(Field f) { return static_cast<FieldSet>(1u << static_cast<unsigned>(f)); }

// How an operand is written: a symbol operand of the field's text, a number
// operand of Size, the flag byte of Flag, a symbol operand of Size's decimal
// text, or the symbol "*" (Sym's own text, written in last place).
enum class OperandKind : std::uint8_t { Symbol, Number, FlagByte, SizeText, Star };

struct Operand {
  Field Of;
  OperandKind Kind;
};

// The progress line written before the operands.
enum class ShapeProgress : std::uint8_t { None, HaveSize, HaveSelector };

// The rows of the shape table, in its order.
enum class ShapeRow : std::uint8_t {
  None,                 // no fields
  Sym,                  // Sym
  SymSizeLoad,          // Sym, Size, for LOAD
  SymSizeText,          // Sym, Size, for any other opcode
  SizeFlag,             // Size, Flag
  SymSizeFlag,          // Sym, Size, Flag
  SymSelectorMout,      // Sym, Selector (Desc), for MOUT
  StarSelector,         // Sym "*", Selector (Desc), for any other opcode
  SymSelector,          // Sym, Selector (Desc), for any other opcode
  SymSizeSelectorMout,  // Sym, Size, Selector (Flag, Desc), for MOUT
  SymSizeSelector,      // Sym, Size, Selector (Flag, Desc), for any other opcode
  SizeAlone,            // Size without Sym or Flag: no encoding
  SelectorWithoutSym,   // Selector without Sym: no encoding
};

// Which opcodes a row is for: all, only `Opcode`, or all but `Opcode`.
enum class OpcodeRule : std::uint8_t { Any, Only, AllBut };

// One row of the table.
//   Row        the row's name
//   Opcodes    with Opcode, the opcodes it is for
//   Encodable  false for the two field sets that have no encoding
//   Progress   the progress line
//   Count      how many of Operands are written, in order
struct ShapeRule {
  ShapeRow Row;
  OpcodeRule Opcodes;
  vm::Opcode Opcode;
  bool Encodable;
  ShapeProgress Progress;
  std::uint8_t Count;
  std::array<Operand, 3> Operands;
};

namespace internal {

using enum Field;
using enum OperandKind;
using P = ShapeProgress;
using R = ShapeRow;
using O = OpcodeRule;

inline constexpr ShapeRule shapeTable[] = {
    {R::None, O::Any, 0, true, P::None, 0, {}},
    {R::Sym, O::Any, 0, true, P::None, 1, {{{Sym, Symbol}}}},
    {R::SymSizeLoad, O::Only, vm::LOAD, true, P::HaveSize, 2, {{{Sym, Symbol}, {Size, Number}}}},
    {R::SymSizeText,
     O::AllBut,
     vm::LOAD,
     true,
     P::HaveSize,
     2,
     {{{Sym, Symbol}, {Size, SizeText}}}},
    {R::SizeFlag, O::Any, 0, true, P::HaveSize, 2, {{{Size, Number}, {Flag, FlagByte}}}},
    {R::SymSizeFlag,
     O::Any,
     0,
     true,
     P::HaveSize,
     3,
     {{{Sym, Symbol}, {Size, Number}, {Flag, FlagByte}}}},
    {R::SymSelectorMout,
     O::Only,
     vm::MOUT,
     true,
     P::HaveSelector,
     2,
     {{{Sym, Symbol}, {Selector, Symbol}}}},
    {R::StarSelector,
     O::AllBut,
     vm::MOUT,
     true,
     P::HaveSelector,
     2,
     {{{Selector, Symbol}, {Sym, Star}}}},
    {R::SymSelector,
     O::AllBut,
     vm::MOUT,
     true,
     P::HaveSelector,
     2,
     {{{Sym, Symbol}, {Selector, Symbol}}}},
    {R::SymSizeSelectorMout,
     O::Only,
     vm::MOUT,
     true,
     P::HaveSelector,
     2,
     {{{Sym, Symbol}, {Selector, Symbol}}}},
    {R::SymSizeSelector,
     O::AllBut,
     vm::MOUT,
     true,
     P::HaveSelector,
     2,
     {{{Sym, Symbol}, {Size, SizeText}}}},
    {R::SizeAlone, O::Any, 0, false, P::None, 0, {}},
    {R::SelectorWithoutSym, O::Any, 0, false, P::None, 0, {}},
};

constexpr bool rowsInOrder() {
  for (std::size_t i = 0; i < std::size(shapeTable); ++i) {
    if (static_cast<std::size_t>(shapeTable[i].Row) != i) return false;
  }
  return true;
}
static_assert(std::size(shapeTable) == 13 && rowsInOrder());

}  // namespace internal

inline constexpr auto& shapeTable = internal::shapeTable;

constexpr const ShapeRule& RuleOf(ShapeRow row) {
  return shapeTable[static_cast<std::size_t>(row)];
}

// The shape of one line: its row, and the present fields it does not write.
struct Shape {
  ShapeRow Row = ShapeRow::None;
  FieldSet Dropped = 0;

  constexpr const ShapeRule& Rule() const { return RuleOf(Row); }
  constexpr bool Encodable() const { return Rule().Encodable; }
  constexpr bool Drops(Field f) const { return (Dropped & Bit(f)) != 0; }
  // The kind `f` is written as, when it is written.
  constexpr bool Writes(Field f, OperandKind kind) const {
    const ShapeRule& s = Rule();
    for (std::size_t i = 0; i < s.Count; ++i) {
      if (s.Operands[i].Of == f && s.Operands[i].Kind == kind) return true;
    }
    return false;
  }
};

constexpr FieldSet FieldsOf(const Arg& arg) {
  FieldSet set = 0;
  if (arg.Sym) set |= Bit(Field::Sym);
  if (arg.Size) set |= Bit(Field::Size);
  if (arg.Flag) set |= Bit(Field::Flag);
  if (arg.Selector) set |= Bit(Field::Selector);
  if (arg.Desc) set |= Bit(Field::Desc);
  return set;
}

// The shape operations: each picks the row of the operands it writes.

// Sym, then Size as text when there is a Size; otherwise Selector, then
// "*" when Sym is "*" (the machine expects the wildcard last); otherwise
// Sym, then Selector.
constexpr ShapeRow parseTwoSym(const Arg& arg) {
  if (arg.Size) return arg.Selector ? ShapeRow::SymSizeSelector : ShapeRow::SymSizeText;
  if (*arg.Sym == "*") return ShapeRow::StarSelector;
  return ShapeRow::SymSelector;
}
// Sym, then Selector, as written.
constexpr ShapeRow parseTwoSymReverse(const Arg& arg) {
  return arg.Size ? ShapeRow::SymSizeSelectorMout : ShapeRow::SymSelectorMout;
}
constexpr ShapeRow parseSig(const Arg&) { return ShapeRow::SymSizeFlag; }
constexpr ShapeRow parseSized(const Arg&) { return ShapeRow::SymSizeLoad; }
constexpr ShapeRow parseFlagged(const Arg&) { return ShapeRow::SizeFlag; }

constexpr ShapeRow shapeRowOf(vm::Opcode opcode, const Arg& arg) {
  // Every shape writes Sym but the number-and-flag one, so a line without
  // Sym has an encoding only as that shape or with no operands at all.
  if (!arg.Sym) {
    if (arg.Selector) return ShapeRow::SelectorWithoutSym;
    if (arg.Size && !arg.Flag) return ShapeRow::SizeAlone;
  }
  if (arg.Selector) return opcode == vm::MOUT ? parseTwoSymReverse(arg) : parseTwoSym(arg);
  if (arg.Size) {
    if (!arg.Sym) return parseFlagged(arg);
    if (arg.Flag) return parseSig(arg);
    if (opcode == vm::LOAD) return parseSized(arg);
    return parseTwoSym(arg);
  }
  if (arg.Sym) return ShapeRow::Sym;
  return ShapeRow::None;
}

// The shape `opcode` gives the fields of `arg`, first matching rule.
constexpr Shape ShapeOf(vm::Opcode opcode, const Arg& arg) {
  Shape shape;
  shape.Row = shapeRowOf(opcode, arg);
  FieldSet written = 0;
  const ShapeRule& s = shape.Rule();
  for (std::size_t i = 0; i < s.Count; ++i) written |= Bit(s.Operands[i].Of);
  shape.Dropped = s.Encodable ? static_cast<FieldSet>(FieldsOf(arg) & ~written) : 0;
  return shape;
}

static_assert([] {
  Arg arg;
  arg.Sym = "foo";
  arg.Selector = "bar";
  arg.Desc = "baz";
  return ShapeOf(vm::MOVE, arg).Dropped == Bit(Field::Desc);
}());
static_assert([] {
  Arg arg;
  arg.Sym = "*";
  arg.Selector = "next";
  return ShapeOf(vm::INCMP, arg).Row == ShapeRow::StarSelector &&
         ShapeOf(vm::MOUT, arg).Row == ShapeRow::SymSelectorMout;
}());
static_assert([] {
  Arg arg;
  arg.Size = 5;
  return !ShapeOf(vm::HALT, arg).Encodable();
}());

}  // namespace assembler
