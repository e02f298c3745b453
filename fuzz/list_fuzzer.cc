// Fuzz target: asm-list's reading and listing of a whole source. Where asm
// assembles the source, the listed bytes must be asm's, in order, with no
// error; where asm refuses it, at least one error must be listed. Every
// diagnostic must name a place inside the source, whose excerpt holds the
// caret line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/parse.h"
#include "fuzz/fuzz.h"
#include "tools/asm-list/lister.h"
#include "tools/asm-list/positions.h"
#include "tools/asm-list/reader.h"

namespace {

class concatRows : public asmlist::RowSink {
 public:
  void Take(const asmlist::Row& row) override {
    FUZZ_CHECK(row.ByteOffset == bytes.size(), "each row lands where the last one ended");
    bytes.append(row.Bytes);
  }
  std::string bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  const std::string_view text = fuzz::Text(data, size);
  concatRows rows;
  std::vector<asmlist::Diagnostic> diagnostics;
  asmlist::Lister lister(rows, diagnostics, false);
  asmlist::ReadSource(text, nullptr, lister);
  lister.Finish(text.size());

  std::size_t errors = 0;
  asmlist::Positions where(text);
  for (const asmlist::Diagnostic& d : diagnostics) {
    FUZZ_CHECK(d.Offset <= text.size(), "a diagnostic stands inside the source");
    errors += d.Severity == asmlist::Diagnostic::Level::Error;
    const std::string excerpt = where.Excerpt(d.Offset);
    FUZZ_CHECK(excerpt.size() >= 3 && excerpt.substr(excerpt.size() - 2) == "^\n",
               "an excerpt ends in its caret line");
  }

  support::StringWriter out;
  support::Result<std::size_t> total = assembler::Parse(text, out);
  if (total) {
    FUZZ_CHECK(errors == 0, "a source that asm assembles has no error");
    FUZZ_CHECK(rows.bytes == out.data, "the listed bytes are asm's");
  } else {
    FUZZ_CHECK(errors > 0, "a source that asm refuses has an error");
  }
  return 0;
}
