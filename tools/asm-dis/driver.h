// The asm-dis tool from command line to exit status, kept apart from the
// process so that tests can run it: main hands over the arguments and the two
// streams.
//
//   support::FdWriter out(1, "/dev/stdout"), err(2, "/dev/stderr");
//   return asmdis::Run(args, out, err);  // 0, 1 or 2
#pragma once

#include <span>
#include <string_view>

#include "support/options.h"
#include "support/writer.h"

namespace asmdis {

// The options, with the --help summary built from them.
support::CommandLine CommandLine();

// Disassembles the one bytecode file named in `args` (args[0] being the
// program name; "-" is standard input): the source to `out`, notes and
// errors to `err`, or all of it to `out` as one JSON document with --json.
// Returns 0 when every byte was decoded, 1 when decoding stopped short or
// the file could not be read, and 2 for a malformed command line.
int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err);

}  // namespace asmdis
