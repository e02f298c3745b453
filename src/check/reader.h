// Reading one source line by line, so that a bad line is reported and the
// next one is read, as if the bad one were not there. Each line is read by
// the assembler's line reader (after the flag preprocessor's with -f), and
// every instruction or error goes to the Lister in source order, with its
// position in the source as read from its file.
//
//   check::Lister lister(rows, diagnostics, context);
//   check::ReadSource(text, table, lister);  // table: a assembler::pre::processor, or null
//   lister.Finish(text.size());
#pragma once

#include <cstddef>
#include <string_view>

#include "asm/pre/processor.h"
#include "check/lister.h"

namespace check {

// `before`: the instructions read ahead of `text` in the same source, which
// count toward asm's limit of a million (a part of a source read on its
// own). Returns how many instructions of `text` were read.
std::size_t ReadSource(std::string_view text, const assembler::pre::processor* table,
                       Lister& lister, std::size_t before = 0);

}  // namespace check
