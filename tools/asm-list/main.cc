// The asm-list command: lists and checks menu programs. Only the process
// lives here; the run itself is asmlist::Run.
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "driver.h"
#include "support/writer.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv, argv + argc);
  support::FdWriter out(1, "/dev/stdout");
  support::FdWriter err(2, "/dev/stderr");
  asmlist::Host host;
  host.ErrIsTerminal = ::isatty(2) == 1;
  const char* noColor = std::getenv("NO_COLOR");
  host.NoColor = noColor != nullptr && noColor[0] != '\0';
  return asmlist::Run(args, out, err, host);
}
