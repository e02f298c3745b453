// Line starts and position conversion for open documents.
#include "lsp/document.h"

#include <algorithm>

#include "support/quote.h"

namespace lsp {
namespace {

// The bytes of the UTF-8 character at `i`, 1 for a byte that starts none.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
  // The loops below step by this length, so they end only because it is at least 1 for an index
  // inside the string.
  return support::DecodeUtf8(s.substr(i)).Size;
}

std::size_t units(std::size_t bytes, Encoding encoding) {
  if (encoding == Encoding::Utf8) return bytes;
  return bytes == 4 ? 2 : 1;
}

}  // namespace

std::size_t CodeUnits(std::string_view bytes, Encoding encoding) {
  if (encoding == Encoding::Utf8) return bytes.size();
  std::size_t n = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    // An ASCII byte is one unit in UTF-16 too, so it needs no decoding.
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++n;
      ++i;
      continue;
    }
    const std::size_t length = sequenceLength(bytes, i);
    n += units(length, encoding);
    i += length;
  }
  return n;
}

Document::Document(std::string text) : text_(std::move(text)) {
  starts_.push_back(0);
  // The end of the text counts as a possible start, so "a\n" has the starts 0 and 2 and its last
  // line is empty.
  for (std::size_t p = 1; p <= text_.size(); ++p) {
    if (startsLine(p)) starts_.push_back(p);
  }
}

// Needs 1 <= p <= text_.size(), since it reads the byte before p. A "\r" with "\n" after it starts
// no line; the "\n" does.
bool Document::startsLine(std::size_t p) const {
  const char before = text_[p - 1];
  if (before == '\n') return true;
  return before == '\r' && (p == text_.size() || text_[p] != '\n');
}

std::string_view Document::Line(std::size_t line) const {
  const std::size_t begin = starts_[line];
  std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
  // The order matters: "\n" goes first, then the "\r" that may stand before it.
  if (end > begin && text_[end - 1] == '\n') --end;
  if (end > begin && text_[end - 1] == '\r') --end;
  return std::string_view(text_).substr(begin, end - begin);
}

std::size_t Document::LineOf(std::size_t offset) const {
  // starts_ is sorted and begins with 0, so upper_bound is never the first element and the
  // subtraction cannot wrap.
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                  starts_.begin()) -
         1;
}

std::size_t Document::Offset(Position p, Encoding encoding) const {
  if (p.Line >= starts_.size()) return text_.size();
  const std::string_view line = Line(p.Line);
  std::size_t i = 0;
  for (std::size_t counted = 0; i < line.size();) {
    const std::size_t n = sequenceLength(line, i);
    counted += units(n, encoding);
    // A position inside a character falls back to its start: with a 4-byte character first on the
    // line, UTF-16 character 1 gives 2 > 1 and i stays 0.
    if (counted > p.Character) break;
    i += n;
  }
  return starts_[p.Line] + i;
}

Position Document::PositionOf(std::size_t offset, Encoding encoding) const {
  offset = std::min(offset, text_.size());
  const std::size_t line = LineOf(offset);
  const std::string_view text = Line(line);
  // An offset within the line end is reported as the end of the line's text.
  const std::size_t bytes = std::min(offset - starts_[line], text.size());
  std::size_t character = 0;
  for (std::size_t i = 0; i < bytes;) {
    const std::size_t n = sequenceLength(text, i);
    character += units(n, encoding);
    i += n;
  }
  return {line, character};
}

void Document::Replace(std::size_t from, std::size_t to, std::string_view with) {
  text_.replace(from, to - from, with);
  // Whether a line starts at p depends on the bytes p-1 and p only, so past
  // the new text's end and a byte more the old starts hold, shifted.
  const std::size_t newTo = from + with.size();
  // Start 0 is never dropped, as startsLine cannot be asked about it.
  const auto keepBefore =
      std::lower_bound(starts_.begin(), starts_.end(), std::max<std::size_t>(from, 1));
  const auto keepAfter = std::lower_bound(keepBefore, starts_.end(), to + 2);
  std::vector<std::size_t> after(keepAfter, starts_.end());
  starts_.erase(keepBefore, starts_.end());
  // With "HALT\nMOVE a\n", replacing [10, 11) by "bc" keeps 0 and 5, drops 12, and this scan of 10
  // to 13 finds 13.
  for (std::size_t p = std::max<std::size_t>(from, 1); p < newTo + 2 && p <= text_.size(); ++p) {
    if (startsLine(p)) starts_.push_back(p);
  }
  for (std::size_t s : after) starts_.push_back(s - to + newTo);
}

}  // namespace lsp
