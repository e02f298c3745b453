// Assembling: the whole source text in, bytecode out, one write per
// instruction and per menu block.
//
//   support::FdWriter out(1, "/dev/stdout");
//   support::Result<std::size_t> total = assembler::Parse(text, out);  // no progress lines
//   support::Result<std::size_t> logged = assembler::Parse(text, streams.Out(), &streams.Log());
#pragma once

#include <cstddef>
#include <string_view>

#include "support/progress.h"
#include "support/result.h"
#include "support/writer.h"

namespace assembler {

// Parses `text` under the source name "file" and writes the bytecode of every
// line to `out`, and the progress lines of every line to `log` when one is
// given (with none, no progress text is made). Returns the number of bytes
// written, or the first error; bytes written before an error stay written.
support::Result<std::size_t> Parse(std::string_view text, support::Writer& out,
                                   support::ProgressLog* log = nullptr);

}  // namespace assembler
