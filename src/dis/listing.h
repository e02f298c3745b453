// The text listing: each line of the source with a trailing comment of its
// offset and bytes, an entry of a menu block with the offsets of its display
// and match lines, and the block's size and HALT on its first entry.
//
//   std::string text;
//   dis::TextListing listing(bytes, text);
//   dis::Outcome outcome = dis::Disassemble(bytes, settings, listing);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dis/disassemble.h"

namespace dis {

class TextListing : public Sink {
 public:
  // Appends to `out`; notes are not part of the text. Without `offsets`,
  // the lines have no comments.
  TextListing(std::string_view bytes, std::string& out, bool offsets = true)
      : bytes_(bytes), out_(out), offsets_(offsets) {}
  void Line(const Reading& line, std::string_view text) override;
  void BlockEntry(const MenuBlock& block, std::size_t index, const Entry& e) override;
  void Note(const Ambiguity&) override {}

 private:
  void comment(std::size_t start);
  void place(const Reading& line);

  std::string_view bytes_;
  std::string& out_;
  bool offsets_;
};

}  // namespace dis
