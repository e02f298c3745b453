// The asm-fmt tool from command line to exit status, kept apart from the
// process so that tests can run it: main hands over the arguments and the
// two streams.
//
//   support::FdWriter out(1, "/dev/stdout"), err(2, "/dev/stderr");
//   return asmfmt::Run(args, out, err);  // 0, 1 or 2
#pragma once

#include <span>
#include <string_view>

#include "support/options.h"
#include "support/writer.h"

namespace asmfmt {

// The options, with the --help summary built from them.
support::CommandLine CommandLine();

// Formats every file named in `args` (args[0] being the program name; "-"
// is standard input): to `out` by default, back into each file with -w, or
// only the names of the files that would change, to `out`, with --check.
// Errors go to `err`. Returns 0 when every file was formatted (and, with
// --check, none would change), 1 otherwise, and 2 for a malformed command
// line.
int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err);

}  // namespace asmfmt
