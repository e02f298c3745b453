// Cutting a stream of bytecode into instructions. Bytecode has no
// separators, so the cutting is chosen by dynamic programming over byte
// offsets: one pass from the end marks each offset from which the rest can
// be read to the end, then a walk from the start takes at each offset the
// reading that leads on. Every instruction is at most 514 bytes, so both
// passes are linear in the bytes, whatever they hold.
//
//   dis::CutResult cut = dis::Cut(bytes, lines);  // lines: a dis::LineSink
//   if (!cut.Complete) report(dis::WhyNot(bytes, cut.Stop, cut.Last));
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dis/disassemble.h"
#include "dis/reading.h"

namespace dis {

class LineSink {
 public:
  virtual ~LineSink() = default;
  // Each instruction of the cutting in order; false stops the walk.
  virtual bool Take(const Reading& line) = 0;
  // Before the instruction it is about; false stops the walk.
  virtual bool Note(const Ambiguity& note) = 0;
};

struct CutResult {
  // The end of the cutting: the end of the bytes, or the furthest offset
  // that a consistent cutting reaches.
  std::size_t Stop = 0;
  bool Complete = false;
  // The last instruction before Stop, when there is one.
  std::optional<Reading> Last;
};

// Walks the cutting, preferring at each offset a reading that a plain line
// writes, then the shortest. Stops early when `lines` says so.
CutResult Cut(std::string_view bytes, LineSink& lines);

// Why no instruction can begin at `at`, the furthest offset reached, after
// the instruction `last`.
Failure WhyNot(std::string_view bytes, std::size_t at, const std::optional<Reading>& last);

}  // namespace dis
