// The asm-list tool from command line to exit status, kept apart from the
// process so that tests can run it: main hands over the arguments, the two
// streams and what it knows of the terminal.
//
//   support::FdWriter out(1, "/dev/stdout"), err(2, "/dev/stderr");
//   return asmlist::Run(args, out, err, {.ErrIsTerminal = isatty(2) == 1});  // 0, 1 or 2
#pragma once

#include <span>
#include <string_view>

#include "support/options.h"
#include "support/writer.h"

namespace asmlist {

// The options, with the --help summary built from them.
support::CommandLine CommandLine();

// What the process knows of its surroundings, for --color=auto.
struct Host {
  bool ErrIsTerminal = false;  // standard error is a terminal
  bool NoColor = false;        // NO_COLOR is set and not empty
};

// Lists every source named in `args` (args[0] being the program name; "-"
// is standard input): the listing goes to `out`, diagnostics to `err`, or
// both to `out` as one JSON document with --json. Returns 0 when no source
// has an error (nor a warning counted as one), 1 when one has, and 2 for a
// malformed command line.
int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err,
        const Host& host = {});

}  // namespace asmlist
