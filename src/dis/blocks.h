// Menu blocks found in a cutting. A batch of menu entries becomes display
// lines, a HALT and match lines; a run of such lines is printed as entries
// when re-assembling the entries there gives the same bytes, which is
// checked by building the block with the batcher's own MenuProcessor.
//
//   dis::BlockFinder finder(bytes, settings, sink);
//   dis::CutResult cut = dis::Cut(bytes, finder);
//   finder.Finish();
//   if (finder.Failed()) report(*finder.Failed());
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "dis/cutting.h"
#include "dis/disassemble.h"

namespace dis {

class BlockFinder : public LineSink {
 public:
  BlockFinder(std::string_view bytes, const Settings& settings, Sink& out)
      : bytes_(bytes), settings_(settings), out_(out) {}

  bool Take(const Reading& line) override;
  bool Note(const Ambiguity& note) override;
  // Hands on the lines still held back; call once after the cutting.
  void Finish();

  const std::optional<Failure>& Failed() const { return failed_; }
  std::size_t Decoded() const { return decoded_; }
  std::size_t Lines() const { return lines_; }

 private:
  // Display lines gathered, then the HALT after them, then match lines.
  bool takeInRun(const Reading& line);
  // Hands on the run gathered; `nextIsDisplay` when a display line follows
  // its match lines, which a block ending there must leave room before.
  bool resolveRun(bool nextIsDisplay);
  // The first display line of a block of the run that checks out.
  std::optional<std::size_t> findBlock(bool nextIsDisplay);
  std::optional<MenuBlock> blockAt(std::size_t start) const;
  bool plain(const Reading& line);
  bool plainAt(std::size_t offset);
  // The held display lines as plain lines; false where one cannot be.
  bool displaysPlain();
  bool allPlain(const std::vector<std::size_t>& offsets) const;
  // The line the cutting took at `offset`, which holds until the next call.
  const Reading& lineAt(std::size_t offset) const;

  std::string_view bytes_;
  const Settings& settings_;
  Sink& out_;
  std::vector<std::size_t> display_;  // offsets of the display lines gathered
  std::optional<std::size_t> halt_;
  std::vector<std::size_t> match_;  // offsets of the match lines after the HALT
  std::optional<std::size_t> lastBlockEnd_;
  std::optional<Failure> failed_;
  std::size_t decoded_ = 0;
  std::size_t lines_ = 0;
  mutable Reading found_[kMaxReadings];  // lineAt's
};

}  // namespace dis
