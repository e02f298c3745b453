// JSON written straight as text, for the answers that are as large as the
// document (the outline, semantic tokens, folds, references, a rename's
// edits): the very bytes that Dump gives for the same value, without the
// tree of values that would be built and walked for them. Members are
// written in the order of their names, as Dump writes an object's.
//
//   lsp::JsonText out;
//   std::string& piece = out.Piece();
//   piece.append("{\"name\":");
//   lsp::AppendJsonString(piece, name);  // "\"say \\\"hi\\\"\""
//   lsp::Positions at(doc, encoding);
//   piece.append(",\"range\":");
//   lsp::AppendJsonRange(piece, at.Of(from), at.Of(to));
//   piece.push_back('}');
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/document.h"
#include "support/text.h"

namespace lsp {

// JSON text gathered in pieces of about a megabyte, so that an answer of a
// hundred megabytes is not copied over and over as it grows: the server
// copies the pieces once, into the message.
class JsonText {
 public:
  // The piece to write the next value to: a new one once the last holds a
  // megabyte (a value is never split between two).
  std::string& Piece();
  const std::vector<std::string>& Pieces() const { return pieces_; }
  // All of it in one.
  std::string Joined() const;

 private:
  std::vector<std::string> pieces_;
};

// Appends `text` as a JSON string, as Dump writes it: quote, backslash and
// control bytes escaped, other bytes as they are, and invalid UTF-8
// replaced by U+FFFD the way the JSON library's replacing dump does.
void AppendJsonString(std::string& out, std::string_view text);

// Appends `n` in decimal; most numbers of a large answer are one digit.
inline void AppendJsonNumber(std::string& out, std::uint64_t n) {
  if (n < 10) {
    out.push_back(static_cast<char>('0' + n));
    return;
  }
  support::AppendUint(out, n);
}

// Appends {"end":{"character":..,"line":..},"start":{...}}.
void AppendJsonRange(std::string& out, Position start, Position end);

// The positions of byte offsets in one document, for offsets asked mostly
// in increasing order: each is looked for from the line of the one before,
// in strides that double, and only an offset before that line is searched
// for over the whole document.
class Positions {
 public:
  Positions(const Document& doc, Encoding encoding) : doc_(doc), encoding_(encoding) {}
  // The same as Document::PositionOf.
  Position Of(std::size_t offset);
  // The same as Document::LineOf.
  std::size_t LineOf(std::size_t offset);

 private:
  bool holds(std::size_t line, std::size_t offset) const;

  const Document& doc_;
  Encoding encoding_;
  std::size_t line_ = 0;
};

}  // namespace lsp
