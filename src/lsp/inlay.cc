// Inlay hints, when the author turns them on: at the end of each line that
// writes bytes, where they land and how many there are, and at a menu
// batch's first entry, the block the batch becomes.
#include <algorithm>

#include "lsp/server.h"
#include "support/text.h"

namespace lsp {
namespace {

std::string placed(const RowInfo& r) {
  std::string out;
  if (r.Placed) {
    support::AppendHexOffset(out, r.ByteOffset);
    out.push_back(' ');
  }
  out.append(support::Concat("+", support::UintText(r.Bytes.size())));
  return out;
}

}  // namespace

json Server::inlayHints(const document& d, const json* params) const {
  json out = json::array();
  if (!inlayHints_) return out;
  const Document& doc = *d.text;
  std::optional<Position> start = PositionFrom(Member(params, "range", "start"));
  std::optional<Position> end = PositionFrom(Member(params, "range", "end"));
  if (!start || !end) return out;
  const std::size_t from = doc.LineStart(std::min(start->Line, doc.LineCount() - 1));
  const std::size_t to = std::max(from, doc.Offset(*end, encoding_));
  const std::vector<Batch> batches = d.checker.Batches();
  auto hint = [&](std::size_t at, std::string label) {
    const std::size_t line = doc.LineOf(at);
    const std::size_t lineEnd = doc.LineStart(line) + doc.Line(line).size();
    out.push_back({{"position", ToJson(doc.PositionOf(lineEnd, encoding_))},
                   {"label", std::move(label)},
                   {"paddingLeft", true}});
  };
  for (const RowInfo& r : d.checker.RowsIn(doc.Text(), from, to + 1)) {
    if (r.What == check::Row::Kind::Instruction) {
      if (r.SourceOffset >= from && r.SourceOffset <= to) hint(r.SourceOffset, placed(r));
      continue;
    }
    if (r.What != check::Row::Kind::MenuBlock) continue;
    auto b = std::find_if(batches.begin(), batches.end(),
                          [&](const Batch& x) { return x.Close == r.SourceOffset; });
    if (b != batches.end() && b->First >= from && b->First <= to)
      hint(b->First, "menu block " + placed(r));
  }
  return out;
}

}  // namespace lsp
