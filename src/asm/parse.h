// Assembling: the whole source text in, bytecode out, one write per
// instruction and per menu block.
//
//   support::FdWriter out(1, "/dev/stdout");
//   support::Result<std::size_t> total = assembler::Parse(text, out);
#pragma once

#include <cstddef>
#include <string_view>

#include "support/result.h"
#include "support/writer.h"

namespace assembler {

// Parses `text` under the source name "file" and writes the bytecode of every
// line to `out`. Returns the number of bytes written, or the first error;
// bytes written before an error stay written.
support::Result<std::size_t> Parse(std::string_view text, support::Writer& out);

}  // namespace assembler
