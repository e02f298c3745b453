// The asm-list tool from command line to exit status, kept apart from the
// process so that tests can run it: main hands over the arguments and the two
// streams.
//
//   support::FdWriter out(1, "/dev/stdout"), err(2, "/dev/stderr");
//   return asmlist::Run(args, out, err);  // 0, 1 or 2
#pragma once

#include <span>
#include <string_view>

#include "support/writer.h"

namespace asmlist {

// Lists every source named in `args` (args[0] being the program name): the
// listing goes to `out`, diagnostics to `err`, or both to `out` as one JSON
// document with --json. Returns 0 when no source has an error (nor, with
// --werror, a warning), 1 when one has, and 2 for a malformed command line.
int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err);

}  // namespace asmlist
