// One open text document: its text, where its lines start, and the
// conversion between byte offsets and the protocol's positions (a line and
// a character offset counted in UTF-8 bytes or UTF-16 code units, as the
// client and server agreed). Lines end at "\n", "\r\n" or "\r", as the
// protocol counts them. An edit rescans only around the replaced range.
//
//   lsp::Document doc("HALT\nMOVE a\n");
//   std::size_t at = doc.Offset({1, 5}, lsp::Encoding::Utf16);  // 10
//   doc.Replace(at, at + 1, "bc");                               // "MOVE bc"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

enum class Encoding { Utf8, Utf16 };

struct Position {
  std::size_t Line = 0;
  std::size_t Character = 0;
};

// The code units of `bytes` in `encoding`, as positions count them: a
// UTF-8 character is one (two in UTF-16 above U+FFFF), and so is each byte
// that starts none.
std::size_t CodeUnits(std::string_view bytes, Encoding encoding);

class Document {
 public:
  explicit Document(std::string text);

  const std::string& Text() const { return text_; }
  std::size_t LineCount() const { return starts_.size(); }
  std::size_t LineStart(std::size_t line) const { return starts_[line]; }
  // The line's text without its line end.
  std::string_view Line(std::size_t line) const;
  // The line that holds `offset`.
  std::size_t LineOf(std::size_t offset) const;

  // The byte offset of `p`; a position past its line's end means the line's
  // end, a line past the last one the end of the text.
  std::size_t Offset(Position p, Encoding encoding) const;
  Position PositionOf(std::size_t offset, Encoding encoding) const;

  // Replaces the bytes [from, to) by `with`; the caller clamps the range.
  void Replace(std::size_t from, std::size_t to, std::string_view with);

 private:
  bool startsLine(std::size_t p) const;

  std::string text_;
  std::vector<std::size_t> starts_;  // the first byte of each line
};

}  // namespace lsp
