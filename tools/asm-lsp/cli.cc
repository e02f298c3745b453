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
  // ReadCommandLine never looks at this switch's value, so the server runs the same with or
  // without it.
  line.AddSwitch("stdio", "talk on standard input and output (the only way there is)");
  return line;
}

std::optional<int> ReadCommandLine(std::span<const std::string_view> args, support::Writer& out,
                                   support::Writer& err) {
  const support::CommandLine line = CommandLine();
  support::ParsedOptions parsed;
  // Skips the program name; an empty span goes in as it is, since subspan(1) on it would be
  // undefined.
  if (std::optional<int> done =
          line.Read(args.empty() ? args : args.subspan(1), parsed, out, err)) {
    return done;
  }
  // Only the first operand is named: `asm-lsp a b` quotes 'a' and gives 2, even if the write to
  // `err` fails.
  if (!parsed.Positional.empty()) {
    (void)err.Write(
        line.Fault(support::Concat("unexpected operand '", parsed.Positional[0],
                                   "'; the server reads its client on standard input")));
    return 2;
  }
  return std::nullopt;
}

}  // namespace asmlsp
