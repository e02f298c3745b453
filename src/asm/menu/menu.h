// Menu entries and the block they expand into. DOWN, UP, NEXT and PREVIOUS
// lines have no opcode of their own: a run of them becomes one block of
// display lines, a HALT, and one input-match line per entry.
//
//   assembler::menu::MenuProcessor menu;
//   if (auto s = menu.Add("DOWN", "1", "to_foo", "foo"); !s) return s;
//   if (auto s = menu.Add("UP", "0", "back", ""); !s) return s;
//   std::string block = menu.ToLines();  // MOUT, MOUT, HALT, INCMP, INCMP
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "vm/opcodes.h"

namespace assembler::menu {

// Code of a menu pseudo-instruction; 0 means "not a menu mnemonic". The codes
// lie above every opcode so the two can never be confused.
using BatchCode = std::uint16_t;

namespace internal {
inline constexpr BatchCode MENU_OFFSET = 256;
inline constexpr BatchCode MENU_DOWN = MENU_OFFSET;
inline constexpr BatchCode MENU_UP = MENU_OFFSET + 1;
inline constexpr BatchCode MENU_NEXT = MENU_OFFSET + 2;
inline constexpr BatchCode MENU_PREVIOUS = MENU_OFFSET + 3;
}  // namespace internal

// One row per menu pseudo-instruction, in code order:
//   mnemonic     the text in assembly source
//   code         its BatchCode
//   display      the opcode of the entry's display line
//   takesTarget  whether the entry jumps to a target of its own; the others
//                match on the fixed text in `match` instead
struct batchRow {
  std::string_view mnemonic;
  BatchCode code;
  vm::Opcode display;
  bool takesTarget;
  std::string_view match;
};

inline constexpr batchRow batchCode[] = {
    {"DOWN", internal::MENU_DOWN, vm::MOUT, true, ""},
    {"UP", internal::MENU_UP, vm::MOUT, false, "_"},
    {"NEXT", internal::MENU_NEXT, vm::MNEXT, false, ">"},
    {"PREVIOUS", internal::MENU_PREVIOUS, vm::MPREV, false, "<"},
};

// The code of `mnemonic`, or 0; the match is exact.
constexpr BatchCode lookupBatchCode(std::string_view mnemonic) {
  for (const batchRow& row : batchCode) {
    if (row.mnemonic == mnemonic) return row.code;
  }
  return 0;
}

// "unknown menu instruction: MNEMONIC".
support::Error UnknownMenuInstruction(std::string_view mnemonic);

constexpr bool batchCodesDense() {
  for (std::size_t i = 0; i < std::size(batchCode); ++i) {
    if (batchCode[i].code != internal::MENU_OFFSET + i) return false;
  }
  return true;
}
static_assert(std::size(batchCode) == 4);
static_assert(batchCodesDense(), "menu codes must run from MENU_OFFSET in row order");
static_assert(internal::MENU_OFFSET > vm::internal::MAX);
static_assert(lookupBatchCode("PREVIOUS") == internal::MENU_PREVIOUS &&
              lookupBatchCode("down") == 0);

// An entry: its code and where its texts lie in the processor's store, one
// after the other (choice, display, target), each at most 255 bytes.
struct menuItem {
  std::size_t at;
  BatchCode code;
  std::uint8_t choice;   // second operand of both of the entry's lines
  std::uint8_t display;  // first operand of the display line
  std::uint8_t target;   // first operand of a DOWN entry's match line
};

class MenuProcessor {
 public:
  // Appends an entry after checking, in this order: "unknown menu
  // instruction: BOP", "target is only valid for DOWN", and "string size N
  // too big" for a text that one length byte cannot count. The texts are
  // copied.
  support::Status Add(std::string_view bop, std::string_view choice, std::string_view display,
                      std::string_view target);
  // The block of all entries: display lines, HALT, match lines.
  std::string ToLines() const;

  // Drops every entry, so that the next batch starts a block of its own.
  void Clear() {
    items_.clear();
    texts_.clear();
  }

 private:
  std::string_view text(std::size_t at, std::size_t n) const {
    return std::string_view(texts_.data() + at, n);
  }

  std::vector<menuItem> items_;
  // The texts of every entry, back to back: a large menu has many entries,
  // and one store takes them with no heap block of their own.
  std::string texts_;
};

}  // namespace assembler::menu
