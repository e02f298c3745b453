// The asm command: assembles one menu program to bytecode on standard
// output. Only the process lives here; the run itself is cli::Run.
#include <new>
#include <string_view>
#include <vector>

#include "cli.h"
#include "support/progress.h"
#include "support/writer.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv, argv + argc);
  support::FdWriter stdoutFd(1, "/dev/stdout");
  support::FdWriter stderrFd(2, "/dev/stderr");
  cli::OutputWriter out(stdoutFd);
  // Memory running out part-way (a source too large for the memory the
  // system allows) ends the run as a failure with a message, like any other.
  try {
    return cli::Run(args, out, stderrFd);
  } catch (const std::bad_alloc&) {
    support::Progress().Flush();
    (void)stderrFd.Write("error: out of memory\n");
    return 1;
  }
}
