// The asm-list command: lists and checks menu programs. Only the process
// lives here; the run itself is asmlist::Run.
#include <string_view>
#include <vector>

#include "driver.h"
#include "support/writer.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv, argv + argc);
  support::FdWriter out(1, "/dev/stdout");
  support::FdWriter err(2, "/dev/stderr");
  return asmlist::Run(args, out, err);
}
