// The tool from command line to exit status, kept apart from the process so
// that tests can run it: main hands over the arguments and the two streams,
// and nothing here exits or touches a file descriptor of its own.
//
//   support::FdWriter stdoutFd(1, "/dev/stdout"), stderrFd(2, "/dev/stderr");
//   return cli::Run(args, stdoutFd, stderrFd);  // 0, 1 or 2
#pragma once

#include <span>
#include <string_view>

#include "support/progress.h"
#include "support/writer.h"

namespace cli {

// Runs the tool on `args`, args[0] being the name it was invoked under.
// Bytecode goes to `out`; messages, progress lines and domain log records
// go to `err`, each write to either stream after the progress lines made
// before it; `clock` gives the progress lines' time (null: the system's).
// Returns 0 on success and after -h, 1 when the run fails and 2 for a
// malformed command line.
int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err,
        support::ProgressLog::Clock clock = nullptr);

}  // namespace cli
