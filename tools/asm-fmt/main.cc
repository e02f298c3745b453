// The asm-fmt command: writes menu programs in the canonical layout. Only
// the process lives here; the run itself is asmfmt::Run.
#include <string_view>
#include <vector>

#include "driver.h"
#include "support/writer.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv, argv + argc);
  support::FdWriter out(1, "/dev/stdout");
  support::FdWriter err(2, "/dev/stderr");
  return asmfmt::Run(args, out, err);
}
