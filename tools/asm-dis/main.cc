// The asm-dis command: bytecode back to menu source. Only the process lives
// here; the run itself is asmdis::Run.
#include <string_view>
#include <vector>

#include "driver.h"
#include "support/writer.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv, argv + argc);
  support::FdWriter out(1, "/dev/stdout");
  support::FdWriter err(2, "/dev/stderr");
  return asmdis::Run(args, out, err);
}
