// The checker of check.h: the table's load, each source's reading through
// the Lister, and the warning policy applied to what was found.
#include "check/check.h"

#include <algorithm>
#include <utility>

#include "check/explain.h"
#include "check/reader.h"

namespace check {

void Collect::Take(const Row& row) {
  // The row's texts are copied into strings, so what is kept stays valid after the row's own views
  // end.
  Kept kept{
      row.What,    row.SourceOffset, row.ByteOffset, std::string(row.Bytes), std::string(row.Text),
      std::nullopt};
  if (row.Translated) {
    kept.Translated.emplace(std::string(row.Translated->Name), std::string(row.Translated->Value));
  }
  Rows.push_back(std::move(kept));
}

bool Checker::LoadTable(std::string_view path) {
  // Set before the load, so that TableFailed() can tell a table that failed from one never asked
  // for.
  tableGiven_ = true;
  table_.Load(path, tableDiagnostics_);
  return loaded(tableDiagnostics_);
}

bool Checker::UseTable(std::string_view path, std::string text) {
  tableGiven_ = true;
  table_.LoadText(path, std::move(text), tableDiagnostics_);
  return loaded(tableDiagnostics_);
}

bool Checker::loaded(std::vector<Diagnostic>& found) {
  // Success rests on the processor and not on the counts: a table warning turned into an error is
  // counted as one but does not fail the load.
  Keep(found);
  return table_.Processor() != nullptr;
}

// Drops the warnings that are off, makes errors of those that count as
// errors, and counts what is left.
void Checker::Keep(std::vector<Diagnostic>& diagnostics) {
  // This must come before the count, since Apply can raise a severity. Passing the same list twice
  // would count it twice.
  std::erase_if(diagnostics, [&](Diagnostic& d) { return !warnings_.Apply(d); });
  for (const Diagnostic& d : diagnostics) {
    ++(d.Severity == Diagnostic::Level::Error ? errorCount_ : warningCount_);
  }
}

std::vector<Diagnostic> Checker::Check(std::string_view text, RowSink& rows) {
  std::vector<Diagnostic> found;
  if (LooksLikeBytecode(text)) {
    // Such a text is never read, so `rows` receives nothing, yet the error is still counted by
    // Keep below.
    found.push_back(Diagnostic::Error(
        0, "this looks like bytecode, not assembly source; asm-dis lists bytecode"));
    found.back().ShowLine = false;
  } else {
    const Context context{text, table_.Processor() != nullptr ? &table_ : nullptr};
    Lister lister(rows, found, context);
    ReadSource(text, table_.Processor(), lister);
    lister.Finish(text.size());
  }
  // The stable sort leaves diagnostics at one offset in the order found: offsets 7, 3, 3 become 3,
  // 3, 7, the two 3s unswapped.
  std::stable_sort(found.begin(), found.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.Offset < b.Offset; });
  Keep(found);
  return found;
}

std::vector<Diagnostic> Checker::Unreadable(const support::Error& error) {
  std::vector<Diagnostic> found;
  found.push_back(Diagnostic::Error(0, ExplainFileProblem(error)));
  found.back().Positioned = false;
  Keep(found);
  return found;
}

Places Checker::PlacesOf(std::string_view path, Positions* positions) {
  Places p;
  p.SourcePath = path;
  p.Source = positions;
  p.TablePath = table_.Path();
  // A table whose text was read but gave no processor still has places, which its errors need.
  p.Table = table_.Processor() != nullptr || !table_.Text().empty() ? &table_.Where() : nullptr;
  return p;
}

std::string FirstError(std::string_view path, std::string_view text, const support::Error& error) {
  const support::ErrorFields& f = error.Fields();
  // An error without a position is put at offset 0.
  const Diagnostic d = ExplainRead(error, f.Positioned ? f.Offset : 0, Context{text, nullptr});
  Positions positions(text);
  std::string out;
  AppendDiagnostic(out, d, Places{path, &positions, {}, nullptr}, Style{});
  return out;
}

}  // namespace check
