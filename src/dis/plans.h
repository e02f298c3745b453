// How each row of the encoder's shape table reads back, worked out at
// compile time for each opcode from the table and assembler::ShapeOf: which
// rows some line takes, with a Sym of "*" or another, whether it needs a
// field that the row does not write, and how simple that line is. For
// dis/reading.cc only.
#pragma once

#include <array>
#include <bit>
#include <cstddef>

#include "asm/ast.h"
#include "asm/shape.h"
#include "vm/opcodes.h"

namespace dis::internal {

using assembler::Field;
using assembler::FieldSet;
using assembler::ShapeRow;
using assembler::ShapeRule;

constexpr bool admits(const ShapeRule& rule, vm::Opcode opcode) {
  switch (rule.Opcodes) {
    case assembler::OpcodeRule::Any:
      return true;
    case assembler::OpcodeRule::Only:
      return opcode == rule.Opcode;
    case assembler::OpcodeRule::AllBut:
      return opcode != rule.Opcode;
  }
  return false;
}

constexpr FieldSet written(const ShapeRule& rule) {
  FieldSet set = 0;
  for (std::size_t k = 0; k < rule.Count; ++k) set |= assembler::Bit(rule.Operands[k].Of);
  return set;
}

// A line with the fields of `set`, Sym being "*" or not; the values do not
// change the row but for that.
constexpr assembler::Arg lineWith(FieldSet set, bool star) {
  assembler::Arg arg;
  if (set & assembler::Bit(Field::Sym)) arg.Sym = star ? "*" : "x";
  if (set & assembler::Bit(Field::Size)) arg.Size = 0;
  if (set & assembler::Bit(Field::Flag)) arg.Flag = 0;
  if (set & assembler::Bit(Field::Selector)) arg.Selector = "_";
  if (set & assembler::Bit(Field::Desc)) arg.Desc = "_";
  return arg;
}

// Fields that a line can give in this set: the parser offers a symbol to Sym
// before Selector and Desc, and a number to Size before Flag.
constexpr bool lineOrder(FieldSet set) {
  auto has = [set](Field f) { return (set & assembler::Bit(f)) != 0; };
  return (!has(Field::Flag) || has(Field::Size)) && (!has(Field::Selector) || has(Field::Sym)) &&
         (!has(Field::Desc) || has(Field::Selector));
}

// How one row reads back, for Sym "*" ([1]) and any other Sym ([0]).
//   Takes   a line with the fields the row writes takes the row; or, with
//   Extra   one field more ("_" or 0) that it does not write
//   Score   lower is simpler: the fewest fields, then the earlier row (a
//           number before a text; "*" before the symbol it follows in the
//           bytes, as authors write a fallback: INCMP * main)
struct plan {
  ShapeRow Row = ShapeRow::None;
  std::array<bool, 2> Takes{};
  std::array<FieldSet, 2> Extra{};
  std::array<int, 2> Score{};
};

constexpr plan planOf(vm::Opcode opcode, const ShapeRule& rule) {
  plan p;
  p.Row = rule.Row;
  for (const bool star : {false, true}) {
    const FieldSet fields = written(rule);
    FieldSet extra = 0;
    bool takes = false;
    if (lineOrder(fields)) {
      const assembler::Shape shape = assembler::ShapeOf(opcode, lineWith(fields, star));
      takes = shape.Row == rule.Row && shape.Dropped == 0;
    }
    for (const Field f : {Field::Size, Field::Flag, Field::Selector, Field::Desc}) {
      const FieldSet more = fields | assembler::Bit(f);
      if (takes || more == fields || !lineOrder(more)) continue;
      const assembler::Shape shape = assembler::ShapeOf(opcode, lineWith(more, star));
      if (shape.Row == rule.Row && shape.Dropped == assembler::Bit(f)) {
        takes = true;
        extra = assembler::Bit(f);
      }
    }
    const std::size_t i = star ? 1 : 0;
    p.Takes[i] = takes;
    p.Extra[i] = extra;
    p.Score[i] =
        std::popcount(static_cast<unsigned>(fields | extra)) * 64 + static_cast<int>(rule.Row);
  }
  return p;
}

inline constexpr std::size_t kOpcodes = vm::internal::MAX + 1;
inline constexpr std::size_t kRows = std::size(assembler::shapeTable);

// The rows that some line of each opcode takes, in table order.
struct plans {
  std::array<plan, kRows> Rows{};
  std::size_t Count = 0;
};

constexpr std::array<plans, kOpcodes> makePlans() {
  std::array<plans, kOpcodes> all{};
  for (std::size_t op = 0; op < kOpcodes; ++op) {
    for (const ShapeRule& rule : assembler::shapeTable) {
      if (!rule.Encodable || !admits(rule, static_cast<vm::Opcode>(op))) continue;
      const plan p = planOf(static_cast<vm::Opcode>(op), rule);
      if (p.Takes[0] || p.Takes[1]) all[op].Rows[all[op].Count++] = p;
    }
  }
  return all;
}
inline constexpr std::array<plans, kOpcodes> kPlans = makePlans();

constexpr const plan* planFor(vm::Opcode opcode, ShapeRow row) {
  for (std::size_t i = 0; i < kPlans[opcode].Count; ++i) {
    if (kPlans[opcode].Rows[i].Row == row) return &kPlans[opcode].Rows[i];
  }
  return nullptr;
}
// The encoder's choices, read back: a Sym of "*" with a Selector is written
// last for all but MOUT; LOAD writes Size as a number, and as text only with
// a Selector, which the bytes do not hold.
static_assert(planFor(vm::INCMP, ShapeRow::StarSelector)->Takes[1] &&
              !planFor(vm::INCMP, ShapeRow::SymSelector)->Takes[1] &&
              planFor(vm::INCMP, ShapeRow::SymSelector)->Takes[0]);
static_assert(planFor(vm::MOUT, ShapeRow::StarSelector) == nullptr);
static_assert(planFor(vm::LOAD, ShapeRow::SymSizeSelector)->Extra[0] ==
              assembler::Bit(Field::Selector));
static_assert(planFor(vm::LOAD, ShapeRow::SymSizeText) == nullptr);
static_assert(planFor(vm::INCMP, ShapeRow::StarSelector)->Score[1] <
              planFor(vm::INCMP, ShapeRow::SymSelector)->Score[0]);

}  // namespace dis::internal
