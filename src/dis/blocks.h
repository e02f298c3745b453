// Menu blocks found in a cutting. A batch of menu entries becomes display
// lines, a HALT and match lines; a run of such lines is printed as entries
// when re-assembling the entries there gives the same bytes, which is
// checked entry by entry with the batcher's own MenuProcessor. A run is held
// as offsets and counts, so a block of any size costs no memory of its own.
//
//   dis::BlockFinder finder(bytes, settings, sink);
//   dis::CutResult cut = dis::Cut(bytes, finder);
//   finder.Finish();
//   if (finder.Failed()) report(*finder.Failed());
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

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
  // The block of the display lines from the one at `start` (its offset
  // `at`), checked entry by entry; then handed on entry by entry.
  std::optional<MenuBlock> blockAt(std::size_t at, std::size_t count) const;
  void handOn(const MenuBlock& block);
  bool plain(const Reading& line);
  // The `count` menu lines from `offset` as plain lines; the offset after
  // them, or nothing where one cannot be.
  std::optional<std::size_t> plainFrom(std::size_t offset, std::size_t count);
  bool allPlain(std::size_t offset, std::size_t count) const;
  std::size_t matchAt() const { return *halt_ + 2; }
  // The menu line that the cutting took at `offset`, which holds until the
  // next call. A run is kept as its first offset and its count: each menu
  // line ends where the next begins, and only one reading of an offset is
  // a menu line.
  const Reading& lineAt(std::size_t offset) const;

  std::string_view bytes_;
  const Settings& settings_;
  Sink& out_;
  std::size_t displayAt_ = 0;  // the display lines gathered
  std::size_t displays_ = 0;
  std::optional<std::size_t> halt_;
  std::size_t matches_ = 0;  // match lines after the HALT
  std::optional<std::size_t> lastBlockEnd_;
  std::optional<Failure> failed_;
  std::size_t decoded_ = 0;
  std::size_t lines_ = 0;
  mutable Reading found_[kMaxReadings];  // lineAt's
};

}  // namespace dis
