// The machine's opcodes: a named constant per opcode (vm::LOAD, ...) and the
// lookup from mnemonic to opcode, both expanded from vm/opcodes.def and fixed
// at compile time.
//
//   std::optional<vm::Opcode> op = vm::OpcodeIndex("LOAD");  // vm::LOAD, 3
//   vm::OpcodeIndex("load");                                 // std::nullopt
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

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

// A mnemonic of up to eight bytes as one number: the first four bytes and
// the last four, overlapping when it is shorter. With the length beside it,
// that tells any two such texts apart.
constexpr std::uint64_t keyOf(std::string_view m) {
  auto word = [&](std::size_t at) {
    std::uint32_t w = 0;
    if (std::is_constant_evaluated()) {
      for (std::size_t i = 0; i < 4; ++i) {
        w |= std::uint32_t{static_cast<unsigned char>(m[at + i])} << (8 * i);
      }
    } else {
      std::memcpy(&w, m.data() + at, 4);
    }
    return w;
  };
  if (m.size() >= 4) return word(0) | std::uint64_t{word(m.size() - 4)} << 32;
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(m[i])} << (8 * i);
  }
  return key;
}

// The rows of opcodeTable as the lookup compares them.
struct keyRow {
  std::size_t size;
  std::uint64_t key;
};

constexpr auto makeKeys() {
  std::array<keyRow, std::size(opcodeTable)> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keys[i] = {opcodeTable[i].mnemonic.size(), keyOf(opcodeTable[i].mnemonic)};
  }
  return keys;
}
inline constexpr auto opcodeKeys = makeKeys();

constexpr std::size_t longest() {
  std::size_t n = 0;
  for (const opcodeRow& row : opcodeTable) n = row.mnemonic.size() > n ? row.mnemonic.size() : n;
  return n;
}
static_assert(longest() <= 8, "a mnemonic longer than eight bytes needs a longer key");

}  // namespace internal

// The opcode of `mnemonic`; the match is exact and case-sensitive. A scan
// of the rows, each compared as its length and one number.
constexpr std::optional<Opcode> OpcodeIndex(std::string_view mnemonic) {
  if (mnemonic.size() > internal::longest()) return std::nullopt;
  const std::uint64_t key = internal::keyOf(mnemonic);
  for (std::size_t i = 0; i < internal::opcodeKeys.size(); ++i) {
    if (internal::opcodeKeys[i].size == mnemonic.size() && internal::opcodeKeys[i].key == key) {
      return internal::opcodeTable[i].value;
    }
  }
  return std::nullopt;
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
