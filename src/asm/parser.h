// The assembly source parser: tokenises a whole text under the assembler's
// token rules and reads it as a list of instruction lines.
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

// Reads `text` under the source name `name`. The whole text is checked for
// tokenising errors before the first instruction reaches `sink`; a syntax
// error ends the reading after the instructions before it were handed on.
// An error of the sink ends the reading and is returned unchanged. With a
// null sink the text is only checked.
support::Status parseSourceEach(std::string_view name, std::string_view text,
                                InstructionSink* sink);

// Reads `text` as parseSourceEach does, but hands each instruction to `sink`
// as soon as its line has been read, with no check of the rest of the text
// ahead of it: on an error the sink has seen the lines before the failing
// one, and the error is the one parseSourceEach reports. For a sink that
// only keeps the lines until the whole text has been read, or for a text
// that has been checked already.
support::Status parseSourceInto(std::string_view name, std::string_view text,
                                InstructionSink& sink);

// The complete instruction list of `text`, or its first error.
support::Result<Asm> parseSource(std::string_view name, std::string_view text);

namespace internal {

// The same, read by the token rules alone. Lines of the common shape are
// read straight from their bytes, and the rules read the rest; tests and
// fuzzers hold the two to each other with this.
support::Result<Asm> parseSourceByRules(std::string_view name, std::string_view text);

}  // namespace internal

}  // namespace assembler
