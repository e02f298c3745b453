// The flag table turned round: number to names, for the names that a flag
// operand can hold and the values that the assembler reads as a number.
#include "dis/names.h"

#include <utility>

#include "asm/pre/processor.h"

namespace dis {

support::Result<FlagNames> FlagNames::Load(std::string_view path) {
  assembler::FlagParser table = assembler::NewFlagParser();
  support::Result<std::int64_t> loaded = table.Load(path);
  if (!loaded) return std::move(loaded).error();
  return FlagNames(table, std::string(path));
}

FlagNames::FlagNames(const assembler::FlagParser& table, std::string tableName)
    : name_(std::move(tableName)) {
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

namespace {

// CATCH sym 9, which asm -f refuses for want of a value: a Selector of "_"
// after it takes the same row, which writes no Selector.
bool wantsValue(const Reading& line) {
  return line.Opcode == vm::CATCH && line.Row == assembler::ShapeRow::SymSizeText;
}

}  // namespace

std::optional<std::uint32_t> FlagOf(const Reading& line) {
  const assembler::Arg& f = line.Fields;
  if (!line.Plain || !f.Size) return std::nullopt;
  const int words = (f.Sym ? 1 : 0) + 1 + (f.Flag ? 1 : 0) + (f.Selector ? 1 : 0) +
                    (f.Desc ? 1 : 0) + (wantsValue(line) ? 1 : 0);
  if (line.Opcode == vm::CATCH && f.Sym && words == 3) return *f.Size;
  if (line.Opcode == vm::CROAK && !f.Sym && words == 2) return *f.Size;
  return std::nullopt;
}

bool UnreadWithFlags(const Reading& line) {
  if (line.Opcode != vm::CATCH && line.Opcode != vm::CROAK) return false;
  const assembler::Arg& f = line.Fields;
  const bool operands = f.Sym || f.Size || f.Flag || f.Selector || f.Desc;
  return line.Plain && operands && !FlagOf(line);
}

void AppendNamed(std::string& out, const Reading& line, const FlagNames& names) {
  std::string_view name;
  if (const std::optional<std::uint32_t> flag = FlagOf(line)) {
    const std::span<const std::string> all = names.Of(*flag);
    if (all.size() == 1) name = all[0];
  }
  AppendPlain(out, line, name);
  if (wantsValue(line)) out.append(" _");
}

}  // namespace dis
