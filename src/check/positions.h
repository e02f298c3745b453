// Lines and columns of byte offsets in one source text, counted as the
// tokeniser counts them, and the source line with a caret under a column for
// diagnostics. Line starts are found once, so a lookup never rescans the text.
//
//   check::Positions where(text);
//   check::LineColumn at = where.At(offset);  // {3, 7}
//   std::string shown = where.Excerpt(offset);   // "MOVE a-b\n      ^\n"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace check {

struct LineColumn {
  std::size_t Line = 1;
  std::size_t Column = 1;
};

class Positions {
 public:
  explicit Positions(std::string_view text);

  // Lines count line feeds; columns count characters from the last line
  // feed, a tab or an invalid UTF-8 byte being one. Lookups in rising order
  // on one line go on from the last one, so a long line is not recounted.
  LineColumn At(std::size_t offset);

  // The line holding `offset` (a long one cut around it, each cut side
  // marked "...", control bytes shown as blanks) and a caret line under its
  // column, each ending in a line feed.
  std::string Excerpt(std::size_t offset) const;

  std::size_t LineCount() const { return starts_.size(); }
  // The offset of the first byte of `line` (from 1); the end for a line past
  // the last.
  std::size_t LineStart(std::size_t line) const {
    return line >= 1 && line <= starts_.size() ? starts_[line - 1] : text_.size();
  }

 private:
  std::size_t lineIndex(std::size_t offset) const;

  std::string_view text_;
  std::vector<std::size_t> starts_;  // offset of the first byte of each line
  // The last lookup, where the next one on the same line starts counting.
  std::size_t lastOffset_ = 0;
  std::size_t lastLine_ = 0;  // index into starts_
  std::size_t lastColumn_ = 1;
};

}  // namespace check
