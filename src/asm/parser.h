// The assembly source parser: reads a whole text under the assembler's
// token rules as a list of instruction lines, stopping at the first error as
// asm does, or line by line going on after each error, as the checking tools
// do.
//
//   support::Result<assembler::Asm> parsed = assembler::parseSource("file", text);
//   if (!parsed) return parsed.error();  // e.g. file:1:5: unexpected token ...
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "asm/ast.h"
#include "asm/tokens.h"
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

// Where the fields of a line stand, as byte offsets into the text, for the
// fields present; and the digits of its numbers as written (010, not 8).
struct FieldOffsets {
  std::size_t Mnemonic = 0;
  std::size_t Sym = 0, Size = 0, Flag = 0, Selector = 0, Desc = 0;
  std::string_view SizeDigits, FlagDigits;
};

// One line as a LineReader gives it: an instruction, or the error of a line
// that does not read.
struct SourceLine {
  Instruction Read;  // when Error is absent
  FieldOffsets At;
  std::optional<support::Error> Error;  // placed in the text read
  std::size_t ErrorAt = 0;              // the byte offset the error stands at
  // The line's bytes: from the end of the line before to the end of its
  // own line end (past a spoilt line's).
  std::size_t Begin = 0, End = 0;
};

// Reads a text line by line under the assembler's grammar, going on after
// a line that does not read, as if it were not there. Each line is read as
// parseSource reads it, with the same errors, but an error ends only its
// line: reading resumes past the line end that follows. A byte that no
// token rule takes spoils the rest of its line, which then has that
// "invalid input text" error and no other. After MAX_INSTRUCTIONS
// instructions, the "too many iterations" error at the next significant
// token ends the reading, as it ends asm's.
//
//   assembler::LineReader reader("file", text);
//   for (assembler::SourceLine line; reader.Next(line);) {
//     if (line.Error) report(line.ErrorAt, *line.Error); else use(line.Read, line.At);
//   }
class LineReader {
 public:
  // `before`: the instructions read ahead of `text` in the same source,
  // which count toward the limit (a part of a source read on its own).
  LineReader(std::string_view name, std::string_view text, std::size_t before = 0)
      : scanner_(name, text), count_(before) {}
  // The next line into `line`; false at the end of the text.
  bool Next(SourceLine& line);
  // The instructions read, those before the text included.
  std::size_t Count() const { return count_; }

 private:
  AsmScanner scanner_;
  std::size_t count_;
  bool done_ = false;
};

}  // namespace assembler
