// The checking engine's front door: a source read as asm-list reads it, every
// error and warning found without stopping at the first, its listing rows as
// they are made, and the diagnostics' places as lines and columns.
//
//   check::Checker checker;                           // all warnings on
//   checker.UseTable("flags.csv", csv);               // optional: as -f does
//   check::Positions positions(source);
//   check::Collect rows;                              // or a TextRows, JsonRows
//   std::vector<check::Diagnostic> found = checker.Check(source, rows);
//   const check::Places places = checker.PlacesOf("menu.asm", &positions);
//   std::string text;
//   for (const check::Diagnostic& d : found) check::AppendDiagnostic(text, d, places, {});
//   // text: "menu.asm:3:1: error: unknown instruction 'MOEV'; did you mean 'MOVE'?\n..."
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/diagnostic.h"
#include "check/lister.h"
#include "check/positions.h"
#include "check/render.h"
#include "check/table.h"
#include "support/result.h"

namespace check {

// Rows kept, with copies of their texts, for a caller that wants them after
// the check.
class Collect : public RowSink {
 public:
  struct Kept {
    Row::Kind What;
    std::size_t SourceOffset, ByteOffset;
    std::string Bytes, Text;
    std::optional<std::pair<std::string, std::string>> Translated;  // name, value
  };
  void Take(const Row& row) override;
  std::vector<Kept> Rows;
};

class Checker {
 public:
  // `warnings`: which warnings are kept and which count as errors.
  explicit Checker(WarningPolicy warnings = {}) : warnings_(warnings) {}
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  // The flag table of -f, from the file at `path` or from `text` shown
  // under the name `path`. False when it did not load: an error is then
  // among TableDiagnostics(), and no source can be checked with it.
  bool LoadTable(std::string_view path);
  bool UseTable(std::string_view path, std::string text);
  bool TableFailed() const { return tableGiven_ && table_.Processor() == nullptr; }
  const std::vector<Diagnostic>& TableDiagnostics() const { return tableDiagnostics_; }

  // Reads `text` as one source: its rows go to `rows` in source order; its
  // diagnostics come back ordered by place, the warnings that are off left
  // out and those that count as errors made errors. A text that begins as
  // bytecode gets the one error that says so.
  std::vector<Diagnostic> Check(std::string_view text, RowSink& rows);
  // The one diagnostic of a source that could not be read.
  std::vector<Diagnostic> Unreadable(const support::Error& error);
  // Diagnostics the caller found itself (asm-list's about its command
  // line), left out, made errors and counted as those of Check are.
  void Keep(std::vector<Diagnostic>& diagnostics);

  // The places of the diagnostics of a source shown as `path` with
  // `positions` in its text (none when it could not be read), the table's
  // included.
  Places PlacesOf(std::string_view path, Positions* positions);

  // Errors and warnings kept so far, the table's included.
  std::size_t Errors() const { return errorCount_; }
  std::size_t Warnings() const { return warningCount_; }

 private:
  bool loaded(std::vector<Diagnostic>& found);

  WarningPolicy warnings_;
  Table table_;
  bool tableGiven_ = false;
  std::vector<Diagnostic> tableDiagnostics_;
  std::size_t errorCount_ = 0;
  std::size_t warningCount_ = 0;
};

// The assembler's first error in a source shown as `path`, as asm-list
// shows it: in its words, with the line and a caret under the column. For
// tools that stop at the first error, as asm-fmt does.
std::string FirstError(std::string_view path, std::string_view text, const support::Error& error);

}  // namespace check
