// The machine's opcodes: a named constant per opcode (vm::LOAD, ...) and the
// lookup from mnemonic to opcode, both expanded from vm/opcodes.def and fixed
// at compile time.
//
//   std::optional<vm::Opcode> op = vm::OpcodeIndex("LOAD");  // vm::LOAD, 3
//   vm::OpcodeIndex("load");                                 // std::nullopt
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace vm {

using Opcode = std::uint16_t;

#define VM_OPCODE(NAME, VALUE) inline constexpr Opcode NAME = VALUE;
#include "vm/opcodes.def"
#undef VM_OPCODE

namespace internal {

struct opcodeRow {
  std::string_view mnemonic;
  Opcode value;
};

inline constexpr opcodeRow opcodeTable[] = {
#define VM_OPCODE(NAME, VALUE) {#NAME, VALUE},
#include "vm/opcodes.def"
#undef VM_OPCODE
};

// The highest opcode.
inline constexpr Opcode MAX = opcodeTable[std::size(opcodeTable) - 1].value;

constexpr bool denseFromZero() {
  for (std::size_t i = 0; i < std::size(opcodeTable); ++i) {
    if (opcodeTable[i].value != i) return false;
  }
  return true;
}

// Every line looks its mnemonic up, so the lookup goes to the one row that
// can match instead of comparing all of them: no two mnemonics agree in
// length, first and last letter together, and this slot function keeps them
// apart (checked below).
inline constexpr std::size_t SLOTS = 32;
constexpr std::size_t slotOf(std::string_view mnemonic) {
  return (mnemonic.size() + 2 * static_cast<unsigned char>(mnemonic.front()) +
          2 * static_cast<unsigned char>(mnemonic.back())) %
         SLOTS;
}

struct slotTable {
  std::int8_t row[SLOTS];  // index into opcodeTable, or -1
  bool distinct;           // no two rows in one slot
};

constexpr slotTable makeSlots() {
  slotTable table{};
  table.distinct = true;
  for (std::int8_t& row : table.row) row = -1;
  for (std::size_t i = 0; i < std::size(opcodeTable); ++i) {
    std::int8_t& row = table.row[slotOf(opcodeTable[i].mnemonic)];
    if (row != -1) table.distinct = false;
    row = static_cast<std::int8_t>(i);
  }
  return table;
}

inline constexpr slotTable opcodeSlots = makeSlots();
static_assert(opcodeSlots.distinct, "two mnemonics share a slot: change slotOf");

}  // namespace internal

namespace internal {

// Whether the short texts `a` and `b` are equal. Mnemonics are three to six
// bytes: two overlapping words compare them, where a call of memcmp would
// cost more than the compare.
constexpr bool sameMnemonic(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (std::is_constant_evaluated() || a.size() < 4 || a.size() > 8) return a == b;
  std::uint32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  std::memcpy(&a0, a.data(), 4);
  std::memcpy(&a1, a.data() + a.size() - 4, 4);
  std::memcpy(&b0, b.data(), 4);
  std::memcpy(&b1, b.data() + b.size() - 4, 4);
  return a0 == b0 && a1 == b1;
}

}  // namespace internal

// The opcode of `mnemonic`; the match is exact and case-sensitive.
constexpr std::optional<Opcode> OpcodeIndex(std::string_view mnemonic) {
  if (mnemonic.empty()) return std::nullopt;
  const int row = internal::opcodeSlots.row[internal::slotOf(mnemonic)];
  if (row < 0 || !internal::sameMnemonic(internal::opcodeTable[row].mnemonic, mnemonic)) {
    return std::nullopt;
  }
  return internal::opcodeTable[row].value;
}

static_assert(std::size(internal::opcodeTable) == 13);
static_assert(internal::denseFromZero(), "opcodes must run 0, 1, 2, ... in row order");
static_assert(internal::MAX == 12);
static_assert(OpcodeIndex("LOAD") == LOAD && OpcodeIndex("MPREV") == MPREV);
static_assert([] {
  for (const internal::opcodeRow& row : internal::opcodeTable) {
    if (OpcodeIndex(row.mnemonic) != row.value) return false;
  }
  return true;
}());
static_assert(!OpcodeIndex("load") && !OpcodeIndex("DOWN") && !OpcodeIndex(""));

}  // namespace vm
