// asm-lsp's command line: the companions' convention, with nothing to read
// but the switches.
#include "cli.h"

#include "support/text.h"

namespace asmlsp {

support::CommandLine CommandLine() {
  support::CommandLine line(
      "asm-lsp", MENUASM_VERSION, "[--stdio]",
      "The language server of menu sources: an editor starts it and speaks the\n"
      "Language Server Protocol with it on standard input and output.\n");
  line.AddSwitch("stdio", "talk on standard input and output (the only way there is)");
  return line;
}

std::optional<int> ReadCommandLine(std::span<const std::string_view> args, support::Writer& out,
                                   support::Writer& err) {
  const support::CommandLine line = CommandLine();
  const support::Reading reading = line.Read(args.empty() ? args : args.subspan(1));
  if (reading.Exit) {
    (void)(*reading.Exit == 0 ? out : err).Write(reading.Text);
    return reading.Exit;
  }
  if (!reading.Options.Positional.empty()) {
    (void)err.Write(
        line.Fault(support::Concat("unexpected operand '", reading.Options.Positional[0],
                                   "'; the server reads its client on standard input")));
    return 2;
  }
  return std::nullopt;
}

}  // namespace asmlsp
