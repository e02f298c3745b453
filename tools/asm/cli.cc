// The driver: options and reading the source; the run itself, from the -f
// stage to the last progress line, is the assemble library's.
#include "cli.h"

#include <string>
#include <utility>

#include "assemble/assemble.h"
#include "support/file.h"
#include "support/options.h"
#include "support/text.h"

namespace cli {

int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err,
        support::ProgressLog::Clock clock) {
  std::string_view program = args.empty() ? std::string_view() : args[0];
  support::Options options;
  options.AddString("f", "preprocessor data to load");
  support::Result<support::ParsedOptions> parsed =
      options.Parse(args.empty() ? args : args.subspan(1));
  if (!parsed) {
    (void)err.Write(support::Concat(parsed.error().Message(), "\n", options.Usage(program)));
    return 2;
  }
  if (parsed->Help) {
    (void)err.Write(options.Usage(program));
    return 0;
  }
  if (parsed->Positional.empty()) return 1;

  support::Result<std::string> read = support::ReadFile(parsed->Positional[0]);
  if (!read) {
    (void)err.Write(support::Concat("read error: ", read.error().Message(), "\n"));
    return 1;
  }
  // An empty -f value means no preprocessing, as if -f were not given.
  return assemble::Run(std::move(*read), {.Path = parsed->Value("f"), .Text = std::nullopt}, out,
                       err, clock);
}

}  // namespace cli
