// The assembly source parser: reads a whole text under the assembler's
// token rules as a list of instruction lines.
//
//   support::Result<assembler::Asm> parsed = assembler::parseSource("file", text);
//   if (!parsed) return parsed.error();  // e.g. file:1:5: unexpected token ...
#pragma once

#include <string_view>

#include "asm/ast.h"
#include "support/result.h"

namespace assembler {

// Receives each instruction as soon as its line has been read.
class InstructionSink {
 public:
  virtual ~InstructionSink() = default;
  virtual support::Status Take(const Instruction& instruction) = 0;
};

// The first error of `text` under the source name `name`, as parseSource
// reports it, found without keeping any line.
support::Status checkSource(std::string_view name, std::string_view text);

// Reads `text` as parseSource does, but hands each instruction to `sink` as
// soon as its line has been read: on an error the sink has seen the lines
// before the failing one, and the error is the one parseSource reports. An
// error of the sink ends the reading and is returned unchanged. For a sink
// that only keeps the lines until the whole text has been read, or for a
// text that checkSource has passed.
support::Status parseSourceInto(std::string_view name, std::string_view text,
                                InstructionSink& sink);

// The complete instruction list of `text`, or its one error: an "invalid
// input text" anywhere first, then the first line that fails.
support::Result<Asm> parseSource(std::string_view name, std::string_view text);

}  // namespace assembler
