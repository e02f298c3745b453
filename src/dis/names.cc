// The flag table turned round: number to names, for the names that a flag
// operand can hold and the values that the assembler reads as a number.
#include "dis/names.h"

#include "asm/pre/processor.h"

namespace dis {

support::Result<FlagNames> FlagNames::Load(std::string_view path) {
  assembler::FlagParser table = assembler::NewFlagParser();
  support::Result<std::int64_t> loaded = table.Load(path);
  if (!loaded) return std::move(loaded).error();
  return FlagNames(table);
}

FlagNames::FlagNames(const assembler::FlagParser& table) {
  for (const auto& [name, value] : table.flag) {
    if (!assembler::pre::TranslatesName(name)) continue;
    if (std::optional<std::uint32_t> number = assembler::pre::TranslatedNumber(value)) {
      names_[*number].emplace_back(name);
    }
  }
}

std::span<const std::string> FlagNames::Of(std::uint32_t value) const {
  auto it = names_.find(value);
  if (it == names_.end()) return {};
  return it->second;
}

std::optional<std::uint32_t> FlagOf(const Reading& line) {
  const assembler::Arg& f = line.Fields;
  if (!line.Plain || !f.Size) return std::nullopt;
  const int words =
      (f.Sym ? 1 : 0) + 1 + (f.Flag ? 1 : 0) + (f.Selector ? 1 : 0) + (f.Desc ? 1 : 0);
  if (line.Opcode == vm::CATCH && f.Sym && words == 3) return *f.Size;
  if (line.Opcode == vm::CROAK && !f.Sym && words == 2) return *f.Size;
  return std::nullopt;
}

}  // namespace dis
