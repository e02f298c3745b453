// asm's run on a source already in memory: the flag table's stage when a
// table is given, then the bytecode, with asm's progress lines and the one
// message of a failed step, each in asm's words and order. asm's driver and
// the playground both run it, so they print the same bytes.
//
//   support::StringWriter bytes, log;
//   int status = assemble::Run(source, {"flags.csv", std::nullopt}, bytes, log);  // 0 or 1
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/progress.h"
#include "support/writer.h"

namespace assemble {

// The flag table of -f: the file at Path, or the records of Text shown as
// that file. An empty Path (with no Text) is no table, as an empty -f is.
struct Table {
  std::string_view Path;
  std::optional<std::string_view> Text;
};

// Assembles `source`: bytecode to `out`; progress lines, domain log records
// and the message of a failed step to `err`, each write to either stream
// after the progress lines made before it; `clock` gives the progress
// lines' time (null: the system's). Returns 0 or 1.
int Run(std::string source, const Table& table, support::Writer& out, support::Writer& err,
        support::ProgressLog::Clock clock = nullptr);

}  // namespace assemble
