// The flag table of -f as asm-list sees it: the processor that rewrites the
// sources with it, the file's own text for positions and excerpts, where each
// flag is defined, and the table's own diagnostics (a record that stops the
// load, a record that looks meant as a flag record but is ignored, a name
// given twice or that no source can use, a value that asm reads otherwise).
//
//   check::Table table;
//   table.Load("flags.csv", diagnostics);
//   if (!table.Processor()) return;  // an error is among the diagnostics
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/flag/flag.h"
#include "asm/flag/flat_map.h"
#include "asm/pre/processor.h"
#include "check/diagnostic.h"
#include "check/positions.h"

namespace check {

class Table {
 public:
  Table() = default;
  // Positions point into the text: a table stays where it was made.
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Loads the table at `path`; what is wrong with it goes to `diagnostics`,
  // placed in the table (In::Table).
  void Load(std::string_view path, std::vector<Diagnostic>& diagnostics);
  // The same for a table held in `text`, shown as the file `path`.
  void LoadText(std::string_view path, std::string text, std::vector<Diagnostic>& diagnostics);

  // The processor of a table that loaded, or nothing.
  const assembler::pre::processor* Processor() const { return processor_ ? &*processor_ : nullptr; }
  std::string_view Path() const { return path_; }
  std::string_view Text() const { return text_; }
  // Positions in the table's text.
  Positions& Where() { return *positions_; }

  struct Named {
    std::string_view Name;
    std::size_t Offset;  // of the name in the table's text
  };
  // The defined flag name nearest to `name`, for a suggestion.
  std::optional<Named> Nearest(std::string_view name) const;
  // The fix that defines `name` in the table, with the least value from 8
  // that no record gives, as a record added at the table's end.
  Fix Adding(std::string_view name) const;

  // The record that counts for `name` (the last of that name): its value
  // text and where its value stands.
  struct Defined {
    std::string_view Value;
    std::size_t ValueOffset;
  };
  std::optional<Defined> Find(std::string_view name) const;

 private:
  std::size_t lineOffset(int line, std::size_t field) const;
  void take(support::Result<assembler::pre::processor> loaded, assembler::LoadNotes& notes,
            std::vector<Diagnostic>& diagnostics);
  // Indexes the flag records read by name and adds their warnings
  // (records.cc).
  void indexRecords(std::vector<Diagnostic>& diagnostics);
  static std::string_view indexText(const std::size_t& index);
  // The last record of a name that is in flags_.
  std::size_t lastOf(std::string_view name) const;

  std::string path_;
  std::string text_;
  std::optional<Positions> positions_;
  std::optional<assembler::pre::processor> processor_;
  std::vector<assembler::LoadNotes::Flag> flags_;  // in file order
  // Each name's last record in flags_, the one that counts, as the flag
  // loader's own map keeps it (a value of the index's bytes).
  assembler::flatMap<std::string_view> last_;
};

}  // namespace check
