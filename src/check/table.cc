// Loading the flag table for asm-list. The loader reports where records
// begin; columns are found here, in the file's own text, which is read a
// second time only to show it.
#include "check/table.h"

#include <algorithm>
#include <span>
#include <utility>

#include "asm/flag/csv.h"
#include "check/explain.h"
#include "check/suggest.h"
#include "lex/scanner.h"
#include "support/file.h"
#include "support/text.h"

namespace check {
namespace {

// Why a record whose first field is not "flag" was probably meant as one,
// or nothing for a record that is plainly something else (a heading).
std::optional<std::string> meantAsFlag(const assembler::LoadNotes::Record& r, bool firstRecord) {
  std::string_view first = r.First;
  if (first.starts_with("\xef\xbb\xbf")) {
    if (firstRecord) {
      return std::string(
          "this record is ignored: the file starts with a byte-order mark; save it without one");
    }
    // Files joined together keep each one's mark at the start of its part.
    return std::string(
        "this record is ignored: its line starts with a byte-order mark; remove the mark");
  }
  std::string_view trimmed = first;
  while (!trimmed.empty() && lex::IsBlank(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && lex::IsBlank(trimmed.back())) trimmed.remove_suffix(1);
  if (trimmed == "flag") {
    return std::string("this record is ignored: its first field 'flag' has blanks around it");
  }
  std::string folded(trimmed);
  for (char& c : folded) c = static_cast<char>(lex::IsCapital(c) ? c - 'A' + 'a' : c);
  if (folded == "flag") {
    return support::Concat(
        "this record is ignored: a flag record begins with 'flag' in lower "
        "case, not ",
        Quoted(trimmed));
  }
  if (r.Fields == 1 && folded.size() > 4 && folded.starts_with("flag") &&
      !lex::IsWordChar(folded[4])) {
    return support::Concat("this record is ignored: fields are separated by commas, not ",
                           Quoted(std::string_view(&folded[4], 1)));
  }
  return std::nullopt;
}

}  // namespace

// The offset of field `field` (from 0) of the record on `line`, when the
// fields before it are plain; else the start of the line.
std::size_t Table::lineOffset(int line, std::size_t field) const {
  const std::size_t start = positions_->LineStart(static_cast<std::size_t>(line));
  const std::optional<std::size_t> at = assembler::PlainFieldStart(
      std::string_view(text_).substr(std::min(start, text_.size())), field);
  return at ? start + *at : start;
}

void Table::Load(std::string_view path, std::vector<Diagnostic>& diagnostics) {
  path_.assign(path);
  if (support::Result<std::string> text = support::ReadFile(path)) text_ = std::move(*text);
  positions_.emplace(text_);
  assembler::LoadNotes notes;
  take(assembler::pre::processor::newProcessor(path, &notes), notes, diagnostics);
}

void Table::LoadText(std::string_view path, std::string text,
                     std::vector<Diagnostic>& diagnostics) {
  path_.assign(path);
  text_ = std::move(text);
  positions_.emplace(text_);
  assembler::LoadNotes notes;
  take(assembler::pre::processor::fromText(path_, text_, &notes), notes, diagnostics);
}

void Table::take(support::Result<assembler::pre::processor> loaded, assembler::LoadNotes& notes,
                 std::vector<Diagnostic>& diagnostics) {
  Table& t = *this;
  const std::size_t firstWarning = diagnostics.size();
  for (const assembler::LoadNotes::Record& r : notes.Ignored) {
    std::optional<std::string> why = meantAsFlag(r, r.Line == 1);
    if (!why) continue;
    diagnostics.push_back(Diagnostic::Warn(Warning::IgnoredRecord, t.lineOffset(r.Line, 0),
                                           std::move(*why), In::Table));
  }
  t.flags_ = std::move(notes.Flags);
  t.indexRecords(diagnostics);
  // The table's warnings in the order of its lines, the error that stopped
  // the load, if any, last: nothing after it was read.
  std::stable_sort(diagnostics.begin() + static_cast<std::ptrdiff_t>(firstWarning),
                   diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.Offset < b.Offset; });
  if (loaded) {
    t.processor_.emplace(std::move(*loaded));
    return;
  }
  const support::Error& e = loaded.error();
  const support::ErrorFields& f = e.Fields();
  const int line = notes.FailedLine;
  switch (e.Kind()) {
    case support::ErrorKind::OpenFailed:
    case support::ErrorKind::ReadFailed: {
      Diagnostic d = Diagnostic::Error(
          0,
          support::Concat(e.Kind() == support::ErrorKind::OpenFailed ? "cannot open file: "
                                                                     : "cannot read file: ",
                          f.Detail),
          In::Table);
      d.Positioned = false;
      diagnostics.push_back(std::move(d));
      return;
    }
    case support::ErrorKind::FlagSyntax: {
      const std::size_t at = t.positions_->LineStart(f.Line) + (f.Column > 0 ? f.Column - 1 : 0);
      std::string message = assembler::CsvFaultOf(e) == assembler::CsvFault::BareQuote
                                ? "a double quote can only open a field that it begins"
                                : "a quoted field must end with a quote followed by a comma or "
                                  "the line end";
      diagnostics.push_back(Diagnostic::Error(at, std::move(message), In::Table));
      if (f.Value != f.Line) {
        // The record's line, kept as the error's number: a line of the
        // table, so it fits a size_t wherever size_t is 32 bits.
        diagnostics.back().Notes.push_back(
            {In::Table, t.positions_->LineStart(static_cast<std::size_t>(f.Value)),
             "the record begins here"});
      }
      return;
    }
    case support::ErrorKind::FlagNotEnoughFields:
      diagnostics.push_back(
          Diagnostic::Error(t.lineOffset(line, 0),
                            "a flag record needs a name and a value: flag,NAME,VALUE", In::Table));
      return;
    case support::ErrorKind::FlagNotNumeric:
      diagnostics.push_back(Diagnostic::Error(
          t.lineOffset(line, 2),
          support::Concat("flag value ", Quoted(f.Text),
                          " is not a whole number in decimal digits, without blanks"),
          In::Table));
      return;
    case support::ErrorKind::FlagBelowMinimum:
      diagnostics.push_back(Diagnostic::Error(
          t.lineOffset(line, 2),
          support::Concat("flag value ", Quoted(f.Text), " is below ", support::Decimal(f.Value),
                          ": flags 0 to 7 belong to the machine"),
          In::Table));
      return;
    default:
      diagnostics.push_back(Diagnostic::Error(t.lineOffset(line, 0), e.Description(), In::Table));
      return;
  }
}

std::optional<Table::Named> Table::Nearest(std::string_view name) const {
  std::vector<std::string_view> names;
  names.reserve(flags_.size());
  for (const auto& flag : flags_) names.push_back(flag.Name);
  std::optional<std::string_view> near = check::Nearest(name, names);
  if (!near) return std::nullopt;
  // A later record of a name is the one that counts.
  const assembler::LoadNotes::Flag& f = flags_[lastOf(*near)];
  return Named{f.Name, lineOffset(f.Line, 1)};
}

std::optional<Table::Defined> Table::Find(std::string_view name) const {
  if (!last_.Find(name)) return std::nullopt;
  const assembler::LoadNotes::Flag& f = flags_[lastOf(name)];
  return Defined{f.Value, lineOffset(f.Line, 2)};
}

Fix Table::Adding(std::string_view name) const {
  std::vector<std::uint64_t> used;
  for (const auto& flag : flags_) {
    std::uint64_t value = 0;
    bool digits = !flag.Value.empty() && flag.Value.size() < 10;
    for (char c : flag.Value) {
      digits = digits && lex::IsDigit(c);
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (digits) used.push_back(value);
  }
  std::uint64_t free = 8;
  while (std::find(used.begin(), used.end(), free) != used.end()) ++free;
  std::string record = text_.empty() || text_.back() == '\n' ? "" : "\n";
  record.append(support::Concat("flag,", name, ",", support::UintText(free), "\n"));
  const std::size_t slash = path_.rfind('/');
  const std::string_view file =
      std::string_view(path_).substr(slash == std::string::npos ? 0 : slash + 1);
  return Fix{In::Table,
             text_.size(),
             0,
             std::move(record),
             support::Concat("Add ", Quoted(name), " to ", file),
             false};
}

}  // namespace check
