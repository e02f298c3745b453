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

#include <string_view>

#include "asm/pre/processor.h"
#include "check/lister.h"

namespace check {

void ReadSource(std::string_view text, const assembler::pre::processor* table, Lister& lister);

}  // namespace check
