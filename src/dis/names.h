// Flag names read back: the numbers of the flag table that asm -f uses, each
// with the names that translate to it, for printing a CATCH or CROAK line's
// flag as its author wrote it.
//
//   support::Result<dis::FlagNames> names = dis::FlagNames::Load("flags.csv");
//   settings.Flags = &*names;
//   // "CATCH locked 9 1" is printed "CATCH locked blocked 1"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "asm/flag/flag.h"
#include "dis/reading.h"
#include "support/result.h"

namespace dis {

class FlagNames {
 public:
  // The names of the table at `path`, read by the loader of asm -f; its
  // error as asm -f would meet it.
  static support::Result<FlagNames> Load(std::string_view path);
  // The names that a source can write in a flag operand, by the number the
  // assembler reads from their values; a name given twice counts with the
  // value that wins. `tableName` names the table in notes.
  FlagNames(const assembler::FlagParser& table, std::string tableName);

  // The names of `value`, in the order their records were read.
  std::span<const std::string> Of(std::uint32_t value) const;
  const std::string& Name() const { return name_; }

 private:
  std::unordered_map<std::uint32_t, std::vector<std::string>> names_;
  std::string name_;
};

// The flag of a line as the preprocessor finds it in AppendNamed's text:
// CATCH's second operand, CROAK's first, on a line that asm -f translates
// (CATCH SYM FLAG VALUE, CROAK FLAG VALUE); nothing for a line of another
// shape.
std::optional<std::uint32_t> FlagOf(const Reading& line);

// Whether `line` is a CATCH or CROAK line with operands that asm -f cannot
// read as printed: it takes no flag there, or takes another word for one.
bool UnreadWithFlags(const Reading& line);

// The plain line of `line` for asm -f: its flag by its name where it has
// exactly one, and "CATCH sym 9" as "CATCH sym 9 _", the same bytes in the
// shape that the preprocessor reads.
void AppendNamed(std::string& out, const Reading& line, const FlagNames& names);

}  // namespace dis
