// The machine's opcodes: a named constant per opcode (vm::LOAD, ...) and the
// lookup from mnemonic to opcode, both expanded from vm/opcodes.def and fixed
// at compile time.
//
//   std::optional<vm::Opcode> op = vm::OpcodeIndex("LOAD");  // vm::LOAD, 3
//   vm::OpcodeIndex("load");                                 // std::nullopt
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace internal

// The opcode of `mnemonic`; the match is exact and case-sensitive.
constexpr std::optional<Opcode> OpcodeIndex(std::string_view mnemonic) {
  for (const internal::opcodeRow& row : internal::opcodeTable) {
    if (row.mnemonic == mnemonic) return row.value;
  }
  return std::nullopt;
}

static_assert(std::size(internal::opcodeTable) == 13);
static_assert(internal::denseFromZero(), "opcodes must run 0, 1, 2, ... in row order");
static_assert(internal::MAX == 12);
static_assert(OpcodeIndex("LOAD") == LOAD && OpcodeIndex("MPREV") == MPREV);
static_assert(!OpcodeIndex("load") && !OpcodeIndex("DOWN") && !OpcodeIndex(""));

}  // namespace vm
