// Quick fixes: the fixes that the engine attached to the diagnostics on the
// asked range, each a code action of kind quickfix that names the
// diagnostic it mends. A fix in the flag table edits the table's file.
#include <algorithm>

#include "lsp/server.h"

namespace lsp {

json Server::codeActions(const document& d, const json* params) const {
  const Document& doc = *d.text;
  std::optional<Position> start = PositionFrom(Member(params, "range", "start"));
  std::optional<Position> end = PositionFrom(Member(params, "range", "end"));
  json out = json::array();
  if (!start || !end) return out;
  // Whole lines: a client asks for the caret's place, and a fix belongs to
  // its line as much as to its token.
  const std::size_t from = doc.LineStart(std::min(start->Line, doc.LineCount() - 1));
  const std::size_t lastLine = std::min(end->Line, doc.LineCount() - 1);
  const std::size_t to = doc.LineStart(lastLine) + doc.Line(lastLine).size();
  const json* only = Member(params, "context", "only");
  if (only != nullptr && only->is_array() &&
      std::none_of(only->begin(), only->end(),
                   [](const json& k) { return String(&k) == "quickfix"; })) {
    return out;
  }
  auto t = tables_.find(d.table);
  std::optional<Document> table;
  for (const Diagnostic& diagnostic : d.checker.Diagnostics(doc.Text())) {
    if (diagnostic.Offset < from || diagnostic.Offset > to) continue;
    if (diagnostic.Fixes.empty()) continue;
    // The diagnostic as it was published, without its notes in the table.
    const json about = diagnosticJson(diagnostic, doc, &doc, d.uri, nullptr, {});
    for (const check::Fix& f : diagnostic.Fixes) {
      json edit;
      if (f.File == check::In::Source) {
        edit = {{d.uri,
                 json::array({{{"range", RangeJson(doc, f.Offset, f.Offset + f.Length, encoding_)},
                               {"newText", f.Text}}})}};
      } else {
        if (t == tables_.end()) continue;
        if (!table) table.emplace(std::string(t->second->Table().Text()));
        const std::size_t at = std::min(f.Offset, table->Text().size());
        edit = {{UriOfPath(d.table),
                 json::array({{{"range", RangeJson(*table, at, at + f.Length, encoding_)},
                               {"newText", f.Text}}})}};
      }
      json action = {{"title", f.Title},
                     {"kind", "quickfix"},
                     {"diagnostics", json::array({about})},
                     {"edit", {{"changes", std::move(edit)}}}};
      if (f.Preferred) action["isPreferred"] = true;
      out.push_back(std::move(action));
    }
  }
  return out;
}

}  // namespace lsp
