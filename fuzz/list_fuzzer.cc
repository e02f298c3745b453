// Fuzz target: asm-list's reading and listing of a whole source, as it is
// and through a small flag table. Where asm assembles the source, the listed
// bytes must be asm's, in order, with no error; where asm refuses it, at
// least one error must be listed. Every diagnostic must name a place inside
// the source, whose excerpt holds the caret line.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/parse.h"
#include "asm/pre/processor.h"
#include "fuzz/fuzz.h"
#include "tools/asm-list/explain.h"
#include "tools/asm-list/lister.h"
#include "tools/asm-list/positions.h"
#include "tools/asm-list/reader.h"
#include "tools/asm-list/table.h"

namespace {

class concatRows : public asmlist::RowSink {
 public:
  void Take(const asmlist::Row& row) override {
    FUZZ_CHECK(row.ByteOffset == bytes.size(), "each row lands where the last one ended");
    bytes.append(row.Bytes);
  }
  std::string bytes;
};

// A table with names, a value the assembler cannot read (+9), one in base 8
// and one past 32 bits, written once to a file of its own.
const asmlist::Table* table() {
  static asmlist::Table loaded;
  static const bool ok = [] {
    char path[] = "/tmp/list_fuzzer-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    constexpr std::string_view kTable =
        "flag,blocked,9\nflag,retry,10\nflag,plus,+9\nflag,eight,010\nflag,big,4294967296\n";
    const bool written =
        write(fd, kTable.data(), kTable.size()) == static_cast<ssize_t>(kTable.size());
    close(fd);
    std::vector<asmlist::Diagnostic> problems;
    loaded.Load(path, problems);
    unlink(path);
    return written && loaded.Processor() != nullptr;
  }();
  return ok ? &loaded : nullptr;
}

// What asm writes for `text`, through `flags` when given; nothing when it
// refuses the text.
std::optional<std::string> assembled(std::string_view text,
                                     const assembler::pre::processor* flags) {
  std::string rewritten;
  if (flags != nullptr) {
    support::Result<std::string> r = flags->run(text);
    if (!r) return std::nullopt;
    rewritten = std::move(*r);
    text = rewritten;
  }
  support::StringWriter out;
  if (!assembler::Parse(text, out)) return std::nullopt;
  return std::move(out.data);
}

void check(std::string_view text, const asmlist::Table* table) {
  const assembler::pre::processor* flags = table != nullptr ? table->Processor() : nullptr;
  concatRows rows;
  std::vector<asmlist::Diagnostic> diagnostics;
  const asmlist::Context context{text, table};
  asmlist::Lister lister(rows, diagnostics, context);
  asmlist::ReadSource(text, flags, lister);
  lister.Finish(text.size());

  std::size_t errors = 0;
  asmlist::Positions where(text);
  for (const asmlist::Diagnostic& d : diagnostics) {
    FUZZ_CHECK(d.File == asmlist::In::Source, "a source's diagnostic stands in the source");
    FUZZ_CHECK(d.Offset <= text.size(), "a diagnostic stands inside the source");
    errors += d.Severity == asmlist::Diagnostic::Level::Error;
    const std::string excerpt = where.Excerpt(d.Offset);
    FUZZ_CHECK(excerpt.size() >= 3 && excerpt.substr(excerpt.size() - 2) == "^\n",
               "an excerpt ends in its caret line");
  }

  if (std::optional<std::string> bytes = assembled(text, flags)) {
    FUZZ_CHECK(errors == 0, "a source that asm assembles has no error");
    FUZZ_CHECK(rows.bytes == *bytes, "the listed bytes are asm's");
  } else {
    FUZZ_CHECK(errors > 0, "a source that asm refuses has an error");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  const std::string_view text = fuzz::Text(data, size);
  check(text, nullptr);
  if (const asmlist::Table* flags = table()) check(text, flags);
  return 0;
}
