// Direct JSON text. A string that holds invalid UTF-8 is rare (the client's
// own strings are valid JSON) and is left to the JSON library, so that its
// replacement characters fall exactly where Dump puts them.
#include "lsp/json_text.h"

#include <algorithm>

#include "lsp/protocol.h"
#include "support/json.h"

namespace lsp {

std::string& JsonText::Piece() {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  if (pieces_.empty() || pieces_.back().size() >= kPiece) {
    const bool large = !pieces_.empty();
    pieces_.emplace_back();
    // A small answer grows its one piece as it goes.
    if (large) pieces_.back().reserve(kPiece + kPiece / 8);
  }
  return pieces_.back();
}

std::string JsonText::Joined() const {
  std::string out;
  for (const std::string& p : pieces_) out.append(p);
  return out;
}

void AppendJsonString(std::string& out, std::string_view text) {
  if (!support::AppendValidJsonString(out, text)) out.append(Dump(json(std::string(text))));
}

namespace {

void appendPosition(std::string& out, Position p) {
  out.append("{\"character\":");
  AppendJsonNumber(out, p.Character);
  out.append(",\"line\":");
  AppendJsonNumber(out, p.Line);
  out.push_back('}');
}

}  // namespace

void AppendJsonRange(std::string& out, Position start, Position end) {
  out.append("{\"end\":");
  appendPosition(out, end);
  out.append(",\"start\":");
  appendPosition(out, start);
  out.push_back('}');
}

bool Positions::holds(std::size_t line, std::size_t offset) const {
  return line < doc_.LineCount() && doc_.LineStart(line) <= offset &&
         (line + 1 == doc_.LineCount() || offset < doc_.LineStart(line + 1));
}

std::size_t Positions::LineOf(std::size_t offset) {
  if (holds(line_, offset)) return line_;
  if (offset < doc_.LineStart(line_)) return line_ = doc_.LineOf(offset);
  // Ahead: strides that double from the line before, then halved, so that
  // a line near the last one is found in a few steps.
  const std::size_t count = doc_.LineCount();
  std::size_t low = line_, high = count;  // LineStart(low) <= offset < LineStart(high)
  for (std::size_t step = 1; low + step < count; step *= 2) {
    if (doc_.LineStart(low + step) > offset) {
      high = low + step;
      break;
    }
    low += step;
  }
  while (high - low > 1) {
    const std::size_t mid = low + (high - low) / 2;
    if (doc_.LineStart(mid) <= offset) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return line_ = low;
}

Position Positions::Of(std::size_t offset) {
  offset = std::min(offset, doc_.Text().size());
  const std::size_t line = LineOf(offset);
  const std::string_view text = doc_.Line(line);
  const std::size_t bytes = std::min(offset - doc_.LineStart(line), text.size());
  // ASCII counts a unit a byte in either encoding; anything else is
  // counted as the document counts it.
  const bool ascii = std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bytes),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) return doc_.PositionOf(offset, encoding_);
  return {line, bytes};
}

}  // namespace lsp
