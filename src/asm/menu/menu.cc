// Checking menu entries and laying out their block.
#include "asm/menu/menu.h"

#include <utility>

#include "vm/vm.h"

namespace assembler::menu {
namespace {

const batchRow& rowOf(const menuItem& item) { return batchCode[item.code - internal::MENU_OFFSET]; }

}  // namespace

support::Error UnknownMenuInstruction(std::string_view mnemonic) {
  support::ErrorFields f;
  f.Text.assign(mnemonic);
  return support::Error(support::ErrorKind::UnknownMenuInstruction, std::move(f));
}

support::Status MenuProcessor::Add(std::string_view bop, std::string_view choice,
                                   std::string_view display, std::string_view target) {
  BatchCode code = lookupBatchCode(bop);
  if (code == 0) return UnknownMenuInstruction(bop);
  if (!target.empty() && !batchCode[code - internal::MENU_OFFSET].takesTarget) {
    support::ErrorFields f;
    f.Text.assign(bop);
    return support::Error(support::ErrorKind::TargetOnlyForDown, std::move(f));
  }
  // Checked here rather than in ToLines so that a batch with a bad entry is
  // refused before any of it is written.
  SUPPORT_RETURN_IF_ERROR(vm::CheckText(choice));
  SUPPORT_RETURN_IF_ERROR(vm::CheckText(display));
  SUPPORT_RETURN_IF_ERROR(vm::CheckText(target));
  items_.push_back(menuItem{texts_.size(), code, static_cast<std::uint8_t>(choice.size()),
                            static_cast<std::uint8_t>(display.size()),
                            static_cast<std::uint8_t>(target.size())});
  texts_.append(choice).append(display).append(target);
  return support::Status::Ok();
}

std::string MenuProcessor::ToLines() const {
  struct entry {
    const batchRow& row;
    std::string_view choice;
    std::string_view display;
    std::string_view match;  // the first operand of the match line
  };
  auto entryOf = [this](const menuItem& item) {
    const batchRow& row = rowOf(item);
    const std::string_view target = text(item.at + item.choice + item.display, item.target);
    return entry{row, text(item.at, item.choice), text(item.at + item.choice, item.display),
                 row.takesTarget ? target : row.match};
  };
  // Sized up front and filled in two passes, so that a large menu needs no
  // second copy of its block.
  std::size_t size = 2;  // HALT
  for (const menuItem& item : items_) {
    const entry e = entryOf(item);
    size += 2 * (4 + e.choice.size()) + e.display.size() + e.match.size();
  }
  std::string block;
  block.reserve(size);
  for (const menuItem& item : items_) {
    const entry e = entryOf(item);
    vm::NewLine(block, e.row.display, {e.display, e.choice});
  }
  vm::NewLine(block, vm::HALT, {});
  for (const menuItem& item : items_) {
    const entry e = entryOf(item);
    vm::NewLine(block, vm::INCMP, {e.match, e.choice});
  }
  return block;
}

}  // namespace assembler::menu
