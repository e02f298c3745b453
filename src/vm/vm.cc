// Encoded lines: opcode and text operands.
#include "vm/vm.h"

#include <cstddef>

#include "support/text.h"

namespace vm {
namespace {

constexpr std::size_t maxText = 255;

}  // namespace

support::Status CheckText(std::string_view text) {
  if (text.size() <= maxText) return support::Status::Ok();
  return support::Error(
      support::Concat("string size ", support::UintText(text.size()), " too big"));
}

void NewLine(std::string& instructionList, Opcode instruction,
             std::initializer_list<std::string_view> strargs) {
  instructionList.push_back(static_cast<char>(instruction >> 8));
  instructionList.push_back(static_cast<char>(instruction & 0xff));
  for (std::string_view text : strargs) {
    instructionList.push_back(static_cast<char>(text.size()));
    instructionList.append(text);
  }
}

}  // namespace vm
