// The tool from command line to exit status, kept apart from the process so
// that tests can run it: main hands over the arguments and the two streams,
// and nothing here exits or touches a file descriptor of its own.
//
//   support::FdWriter stdoutFd(1, "/dev/stdout"), stderrFd(2, "/dev/stderr");
//   cli::OutputWriter out(stdoutFd);
//   return cli::Run(args, out, stderrFd);  // 0, 1 or 2
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "support/result.h"
#include "support/writer.h"

namespace cli {

// Standard output as the tool writes it: the progress log is flushed before
// every write, so that a reader of both streams sees progress lines and
// bytecode in the order in which they were made.
class OutputWriter : public support::Writer {
 public:
  explicit OutputWriter(support::Writer& out) : out_(out) {}
  // On a file descriptor both system calls are made from Write itself.
  explicit OutputWriter(support::FdWriter& out) : out_(out), fd_(&out) {}
  support::Result<std::size_t> Write(std::string_view bytes) override;

 private:
  support::Writer& out_;
  support::FdWriter* fd_ = nullptr;  // out_ when it is one
};

// Runs the tool on `args`, args[0] being the name it was invoked under.
// Bytecode goes to `out`, messages to `err` and progress lines to the
// progress log. Returns 0 on success and after -h, 1 when the run fails
// and 2 for a malformed command line.
int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err);

}  // namespace cli
