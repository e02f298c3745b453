// The driver: options and reading the bytecode; the decoding and its text
// or JSON rendering are the dis library's (dis::Print).
#include "driver.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dis/names.h"
#include "dis/print.h"
#include "support/file.h"
#include "support/options.h"
#include "support/text.h"

namespace asmdis {

// Turns the arguments into one dis::Print call and an exit status. CommandLine declares the
// options; Run reads the arguments against them, loads the bytecode, then the flag table if one is
// named, and hands both over. A wrong number of files gives 2, a failed load gives 1, and after
// that Print's result is the status.
support::CommandLine CommandLine() {
  support::CommandLine line(
      "asm-dis", MENUASM_VERSION, "[OPTION]... FILE.bin",
      "Prints a menu source that asm assembles to exactly the bytes of FILE.bin\n"
      "(- for standard input), one line per instruction or menu entry, each with\n"
      "its offset and bytes in a comment.\n");
  line.AddValue("f", "TABLE", "print flags by their names in the flag table TABLE, for asm -f");
  line.AddSwitch("raw", "print the instructions of a menu block, not its entries");
  line.AddSwitch("no-offsets", "print no comments of offsets and bytes (for diffs)");
  line.AddSwitch("strict", "fail where the bytes can be cut into instructions in two ways");
  line.AddSwitch("json", "print the decoding as one JSON document");
  return line;
}

int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err) {
  const support::CommandLine line = CommandLine();
  support::ParsedOptions parsed;
  // The first argument is skipped as the program name; the guard is there because subspan(1) on an
  // empty span is undefined. A value from Read ends the run with that status.
  if (std::optional<int> done =
          line.Read(args.empty() ? args : args.subspan(1), parsed, out, err)) {
    return *done;
  }
  if (parsed.Positional.size() != 1) {
    (void)err.Write(line.Fault(parsed.Positional.empty()
                                   ? "no bytecode file named"
                                   : support::Concat("one bytecode file at a time; '",
                                                     parsed.Positional[1], "' is a second one")));
    return 2;
  }
  const std::string_view path = parsed.Positional[0];
  // A lone "-" is read through /dev/stdin but passed to Print as "<stdin>".
  const bool stdinPath = path == "-";
  const std::string_view name = stdinPath ? "<stdin>" : path;
  support::Result<std::string> read = support::ReadFile(stdinPath ? "/dev/stdin" : path);
  if (!read) {
    (void)err.Write(support::Concat("asm-dis: error: ", read.error().Message(), "\n"));
    return 1;
  }
  dis::Settings settings;
  settings.Raw = parsed.Value("raw") == "true";
  settings.Strict = parsed.Value("strict") == "true";
  // The switch is negative and the setting positive, so offsets are on unless it is given.
  settings.Offsets = parsed.Value("no-offsets") != "true";
  // Declared outside the if because settings.Flags points into it until Print returns.
  std::optional<dis::FlagNames> names;
  if (const std::string_view table = parsed.Value("f"); !table.empty()) {
    support::Result<dis::FlagNames> loaded = dis::FlagNames::Load(table);
    if (!loaded) {
      (void)err.Write(support::Concat("asm-dis: error: ", loaded.error().Message(), "\n"));
      return 1;
    }
    names = std::move(*loaded);
    settings.Flags = &*names;
  }
  return dis::Print(name, *read, settings, parsed.Value("json") == "true", out, err);
}

}  // namespace asmdis
