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
namespace {

constexpr std::string_view kUsage =
    "usage: asm-dis [-f TABLE] [--raw] [--no-offsets] [--strict] [--json] FILE.bin\n"
    "\n"
    "Prints a menu source that asm assembles to exactly the bytes of FILE.bin\n"
    "(- for standard input), one line per instruction or menu entry, each with\n"
    "its offset and bytes in a comment.\n"
    "\n"
    "  -f TABLE      print flags by their names in the flag table TABLE, for asm -f\n"
    "  --raw         print the instructions of a menu block, not its entries\n"
    "  --no-offsets  print no comments of offsets and bytes (for diffs)\n"
    "  --strict      fail where the bytes can be cut into instructions in two ways\n"
    "  --json        print the decoding as one JSON document\n"
    "  -h, --help    print this summary\n";

support::Options options() {
  support::Options o;
  o.AddString("f", "print flags by their names in the flag table TABLE, for asm -f");
  o.AddBool("raw", "print the instructions of a menu block, not its entries");
  o.AddBool("no-offsets", "print no comments of offsets and bytes (for diffs)");
  o.AddBool("strict", "fail where the bytes can be cut into instructions in two ways");
  o.AddBool("json", "print the decoding as one JSON document");
  return o;
}

}  // namespace

int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err) {
  const support::Options o = options();
  support::Result<support::ParsedOptions> parsed = o.Parse(args.empty() ? args : args.subspan(1));
  std::string problem;
  if (!parsed) {
    problem = parsed.error().Message();
  } else if (!parsed->Help && parsed->Positional.size() != 1) {
    problem =
        parsed->Positional.empty() ? "no bytecode file named" : "more than one bytecode file named";
  }
  if (!problem.empty()) {
    (void)err.Write(support::Concat("asm-dis: error: ", problem, "\n", kUsage));
    return 2;
  }
  if (parsed->Help) {
    (void)out.Write(kUsage);
    return 0;
  }
  const std::string_view path = parsed->Positional[0];
  const bool stdinPath = path == "-";
  const std::string_view name = stdinPath ? "<stdin>" : path;
  support::Result<std::string> read = support::ReadFile(stdinPath ? "/dev/stdin" : path);
  if (!read) {
    (void)err.Write(support::Concat("asm-dis: error: ", read.error().Message(), "\n"));
    return 1;
  }
  dis::Settings settings;
  settings.Raw = parsed->Value("raw") == "true";
  settings.Strict = parsed->Value("strict") == "true";
  settings.Offsets = parsed->Value("no-offsets") != "true";
  std::optional<dis::FlagNames> names;
  if (const std::string_view table = parsed->Value("f"); !table.empty()) {
    support::Result<dis::FlagNames> loaded = dis::FlagNames::Load(table);
    if (!loaded) {
      (void)err.Write(support::Concat("asm-dis: error: ", loaded.error().Message(), "\n"));
      return 1;
    }
    names = std::move(*loaded);
    settings.Flags = &*names;
  }
  return dis::Print(name, *read, settings, parsed->Value("json") == "true", out, err);
}

}  // namespace asmdis
