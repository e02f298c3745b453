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
#include "check/explain.h"
#include "check/lister.h"
#include "check/positions.h"
#include "check/reader.h"
#include "check/table.h"
#include "fuzz/fuzz.h"

namespace {

class concatRows : public check::RowSink {
 public:
  void Take(const check::Row& row) override {
    FUZZ_CHECK(row.ByteOffset == bytes.size(), "each row lands where the last one ended");
    bytes.append(row.Bytes);
  }
  std::string bytes;
};

// A table with names, a value the assembler cannot read (+9), one in base 8
// and one past 32 bits, written once to a file of its own.
const check::Table* table() {
  static check::Table loaded;
  static const bool ok = [] {
    char path[] = "/tmp/list_fuzzer-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    constexpr std::string_view kTable =
        "flag,blocked,9\nflag,retry,10\nflag,plus,+9\nflag,eight,010\nflag,big,4294967296\n";
    const bool written =
        write(fd, kTable.data(), kTable.size()) == static_cast<ssize_t>(kTable.size());
    close(fd);
    std::vector<check::Diagnostic> problems;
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

void checkSource(std::string_view text, const check::Table* table) {
  const assembler::pre::processor* flags = table != nullptr ? table->Processor() : nullptr;
  concatRows rows;
  std::vector<check::Diagnostic> diagnostics;
  const check::Context context{text, table};
  check::Lister lister(rows, diagnostics, context);
  check::ReadSource(text, flags, lister);
  lister.Finish(text.size());

  std::size_t errors = 0;
  check::Positions where(text);
  for (const check::Diagnostic& d : diagnostics) {
    FUZZ_CHECK(d.File == check::In::Source, "a source's diagnostic stands in the source");
    FUZZ_CHECK(d.Offset <= text.size(), "a diagnostic stands inside the source");
    errors += d.Severity == check::Diagnostic::Level::Error;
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
  const std::string_view text = fuzz::Text(data, size);
  checkSource(text, nullptr);
  if (const check::Table* flags = table()) checkSource(text, flags);
  return 0;
}
