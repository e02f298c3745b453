// Checking menu entries and laying out their block.
#include "asm/menu/menu.h"

#include "support/text.h"
#include "vm/vm.h"

namespace assembler::menu {
namespace {

const batchRow& rowOf(const menuItem& item) { return batchCode[item.code - internal::MENU_OFFSET]; }

// The first operand of the entry's match line.
std::string_view matchTarget(const menuItem& item) {
  const batchRow& row = rowOf(item);
  return row.takesTarget ? std::string_view(item.target) : row.match;
}

}  // namespace

support::Status MenuProcessor::Add(std::string_view bop, std::string_view choice,
                                   std::string_view display, std::string_view target) {
  BatchCode code = lookupBatchCode(bop);
  if (code == 0) return support::Error(support::Concat("unknown menu instruction: ", bop));
  if (!target.empty() && !batchCode[code - internal::MENU_OFFSET].takesTarget) {
    return support::Error("target is only valid for DOWN");
  }
  // Checked here rather than in ToLines so that a batch with a bad entry is
  // refused before any of it is written.
  SUPPORT_RETURN_IF_ERROR(vm::CheckText(choice));
  SUPPORT_RETURN_IF_ERROR(vm::CheckText(display));
  SUPPORT_RETURN_IF_ERROR(vm::CheckText(target));
  // Made in place: a large menu has many entries, each with three texts.
  menuItem& item = items_.emplace_back();
  item.code = code;
  item.choice.assign(choice);
  item.display.assign(display);
  item.target.assign(target);
  return support::Status::Ok();
}

std::string MenuProcessor::ToLines() const {
  // Sized up front and filled in two passes, so that a large menu needs no
  // second copy of its block.
  std::size_t size = 2;  // HALT
  for (const menuItem& item : items_) {
    size += 2 * (4 + item.choice.size()) + item.display.size() + matchTarget(item).size();
  }
  std::string block;
  block.reserve(size);
  for (const menuItem& item : items_) {
    vm::NewLine(block, rowOf(item).display, {item.display, item.choice});
  }
  vm::NewLine(block, vm::HALT, {});
  for (const menuItem& item : items_) {
    vm::NewLine(block, vm::INCMP, {matchTarget(item), item.choice});
  }
  return block;
}

}  // namespace assembler::menu
