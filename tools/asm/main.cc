// The asm command: assembles one menu program to bytecode on standard
// output. Only the process lives here; the run itself is cli::Run.
#include <string_view>
#include <vector>

#include "cli.h"
#include "support/writer.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv, argv + argc);
  support::FdWriter stdoutFd(1, "/dev/stdout");
  support::FdWriter stderrFd(2, "/dev/stderr");
  cli::OutputWriter out(stdoutFd);
  return cli::Run(args, out, stderrFd);
}
