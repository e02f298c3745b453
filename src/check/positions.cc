// Line starts, column counting and the caret excerpt of diagnostics.
#include "check/positions.h"

#include <algorithm>

#include "support/quote.h"

namespace check {
namespace {

// Bytes of a line shown on each side of a column; longer lines are cut.
constexpr std::size_t kExcerptSide = 120;
constexpr std::string_view kCutMark = "...";

}  // namespace

Positions::Positions(std::string_view text) : text_(text) {
  starts_.push_back(0);
  for (std::size_t at = text.find('\n'); at != std::string_view::npos;
       at = text.find('\n', at + 1)) {
    starts_.push_back(at + 1);
  }
}

std::size_t Positions::lineIndex(std::size_t offset) const {
  auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<std::size_t>(after - starts_.begin()) - 1;
}

LineColumn Positions::At(std::size_t offset) {
  offset = std::min(offset, text_.size());
  const std::size_t line = lineIndex(offset);
  std::size_t from = starts_[line];
  std::size_t column = 1;
  if (line == lastLine_ && offset >= lastOffset_ && lastOffset_ >= from) {
    from = lastOffset_;
    column = lastColumn_;
  }
  column += support::CountChars(text_.substr(from, offset - from));
  lastOffset_ = offset;
  lastLine_ = line;
  lastColumn_ = column;
  return {line + 1, column};
}

std::string Positions::Excerpt(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const std::size_t line = lineIndex(offset);
  std::size_t begin = starts_[line];
  std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] - 1 : text_.size();
  const bool cutBefore = offset - begin > kExcerptSide;
  const bool cutAfter = end - offset > kExcerptSide;
  if (cutBefore) {
    begin = offset - kExcerptSide;
    while (begin < offset && support::IsUtf8Continuation(text_[begin])) ++begin;
  }
  if (cutAfter) {
    end = offset + kExcerptSide;
    while (end > offset && support::IsUtf8Continuation(text_[end])) --end;
  }
  // A cut side is marked as compilers mark it, with "..." in place of what
  // was left out; the caret moves along.
  std::string out(cutBefore ? kCutMark : "");
  std::string caret(cutBefore ? kCutMark.size() : 0, ' ');
  for (std::size_t at = begin; at < end;) {
    const support::Utf8Char c = support::DecodeUtf8(text_.substr(at, end - at));
    const bool control =
        c.Size == 1 && (static_cast<unsigned char>(text_[at]) < 0x20 || text_[at] == 0x7f);
    // A tab stays a tab in both lines, so that the caret lines up with it; other
    // control bytes would act on the terminal.
    if (text_[at] == '\t') {
      out.push_back('\t');
    } else if (control) {
      out.push_back(' ');
    } else {
      out.append(text_.substr(at, c.Size));
    }
    if (at < offset) caret.push_back(text_[at] == '\t' ? '\t' : ' ');
    at += c.Size;
  }
  if (cutAfter) out.append(kCutMark);
  out.push_back('\n');
  caret.append("^\n");
  return out + caret;
}

}  // namespace check
