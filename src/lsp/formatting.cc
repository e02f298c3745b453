// Whole-document formatting with asm-fmt's layout. The answer is one edit
// that replaces only the lines that change, so that the client keeps its
// cursor, marks and folds on the lines around them. A source that neither
// grammar reads gets no edits: its error is already among the diagnostics,
// and an error answer would make a client complain on every format-on-save;
// the log says why nothing changed.
#include <algorithm>

#include "check/explain.h"
#include "layout/format.h"
#include "lsp/server.h"
#include "support/text.h"

namespace lsp {

json Server::formatting(document& d) {
  const Document& doc = *d.text;
  const std::string& text = doc.Text();
  support::Result<std::string> formatted = layout::Format(text);
  if (!formatted) {
    const support::ErrorFields& f = formatted.error().Fields();
    const std::size_t at = f.Positioned ? std::min(f.Offset, text.size()) : 0;
    const check::Diagnostic why =
        check::ExplainRead(formatted.error(), at, check::Context{text, nullptr});
    const Position p = doc.PositionOf(at, Encoding::Utf8);
    std::string line;
    support::AppendUint(line, p.Line + 1);
    log(support::Concat("not formatted: line ", line, ": ", why.Message));
    return json::array();
  }
  const std::string& out = *formatted;
  // The lines that both texts begin with and end with stay as they are.
  std::size_t head = 0;
  const std::size_t common = std::min(text.size(), out.size());
  while (head < common && text[head] == out[head]) ++head;
  if (head == text.size() && head == out.size()) return json::array();
  head = doc.LineStart(doc.LineOf(head));
  std::size_t tail = 0;
  while (tail < common - head && text[text.size() - 1 - tail] == out[out.size() - 1 - tail]) ++tail;
  // Back to just after a line feed that both share, so that whole lines
  // are replaced.
  while (tail > 0 && text.size() - tail > head && text[text.size() - tail - 1] != '\n') --tail;
  const std::size_t from = head;
  const std::size_t to = text.size() - tail;
  return json::array({{{"range", RangeJson(doc, from, to, encoding_)},
                       {"newText", out.substr(from, out.size() - tail - from)}}});
}

}  // namespace lsp
