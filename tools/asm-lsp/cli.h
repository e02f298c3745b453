// asm-lsp's command line: it takes no operand and, besides --help and
// --version, only --stdio, which some clients pass for the one transport
// there is.
//
//   std::optional<int> done = asmlsp::ReadCommandLine(args, out, err);
//   if (done) return *done;  // 0 after --help or --version, 2 for a fault
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "support/options.h"
#include "support/writer.h"

namespace asmlsp {

support::CommandLine CommandLine();

// Reads `args` (args[0] being the program name). Empty when the server is
// to run; otherwise the exit status, the answer written to `out` or `err`.
std::optional<int> ReadCommandLine(std::span<const std::string_view> args, support::Writer& out,
                                   support::Writer& err);

}  // namespace asmlsp
