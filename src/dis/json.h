// The JSON rendering of a disassembly: one document with the file, its
// instructions and menu blocks in order, the notes (the first few, and a
// count of the rest) and the error, written out piece by piece so that a
// large file needs no document in memory.
//
//   dis::JsonListing json(path, bytes, out);
//   dis::Outcome outcome = dis::Disassemble(bytes, settings, json);
//   json.Finish(outcome);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dis/disassemble.h"
#include "support/writer.h"

namespace dis {

class JsonListing : public Sink {
 public:
  JsonListing(std::string_view path, std::string_view bytes, support::OutputBuffer& out);
  void Line(const Reading& line, std::string_view text) override;
  void Block(const MenuBlock& block) override;
  void BlockEntry(const MenuBlock& block, std::size_t index, const Entry& e) override;
  void BlockEnd(const MenuBlock& block) override;
  void Note(const Ambiguity& note) override {
    if (notes_.size() < kNotesShown) {
      notes_.push_back(note);
    } else {
      ++moreNotes_;
    }
  }
  void Finish(const Outcome& outcome);

 private:
  void next();

  std::string_view bytes_;
  support::OutputBuffer& out_;
  std::vector<Ambiguity> notes_;  // the first kNotesShown
  std::size_t moreNotes_ = 0;
  bool first_ = true;
};

}  // namespace dis
