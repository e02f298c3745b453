// Checking menu entries and laying out their block.
#include "asm/menu/menu.h"

#include "support/text.h"
#include "vm/vm.h"

namespace assembler::menu {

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
  items_.push_back(menuItem{code, std::string(choice), std::string(display), std::string(target)});
  return support::Status::Ok();
}

std::string MenuProcessor::ToLines() const {
  std::string preLines;
  std::string postLines;
  for (const menuItem& item : items_) {
    const batchRow& row = batchCode[item.code - internal::MENU_OFFSET];
    vm::NewLine(preLines, row.display, {item.display, item.choice});
    vm::NewLine(postLines, vm::INCMP, {row.takesTarget ? item.target : row.match, item.choice});
  }
  vm::NewLine(preLines, vm::HALT, {});
  preLines.append(postLines);
  return preLines;
}

}  // namespace assembler::menu
