// The asm command: assembles one menu program to bytecode on standard
// output. Only the process lives here; the run itself is cli::Run.
#include <new>
#include <string_view>
#include <vector>

#include "cli.h"
#include "support/writer.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv, argv + argc);
  support::FdWriter stdoutFd(1, "/dev/stdout");
  support::FdWriter stderrFd(2, "/dev/stderr");
  // Memory running out part-way (a source too large for the memory the
  // system allows) ends the run as a failure with a message, like any other;
  // the run's pending progress lines went out as it unwound.
  try {
    return cli::Run(args, stdoutFd, stderrFd);
  } catch (const std::bad_alloc&) {
    (void)stderrFd.Write("error: out of memory\n");
    return 1;
  }
}
