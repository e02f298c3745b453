// A program of another project, built against the installed menuasm
// package: it assembles through a writer of its own and checks that every
// instruction and menu block arrives in one write, that the writer's own
// error comes back from Parse unchanged, that the disassembler reads the
// bytes back into a source that assembles to them, and that the flag
// preprocessor rewrites a source with the flag file named on its command
// line.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "asm/parse.h"
#include "asm/pre/processor.h"
#include "dis/disassemble.h"
#include "support/progress.h"
#include "support/writer.h"

namespace {

// Keeps each write; fails the write numbered `failAt` (from 1) if set.
class Recorder : public support::Writer {
 public:
  // A write's number is the count of kept writes plus one, so Recorder(2) keeps the first and
  // fails the second; the default 0 matches no write. A failed write is not kept, so a repeated
  // call would fail too.
  explicit Recorder(std::size_t failAt = 0) : failAt_(failAt) {}
  support::Result<std::size_t> Write(std::string_view bytes) override {
    if (writes.size() + 1 == failAt_) return support::Error("write menus.bin: disk full");
    writes.emplace_back(bytes);
    return bytes.size();
  }
  std::vector<std::string> writes;

 private:
  std::size_t failAt_;
};

int failures = 0;

// Lets main go on after a failed check, so that one run can report several; the exit status comes
// from the count.
void expect(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "parse_check: %s\n", what);
  ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  // Declared before the log so that it outlives the log that writes to it.
  support::StringWriter progress;
  support::ProgressLog log(progress);

  constexpr std::string_view source = "LOAD foo 32\nDOWN bar 1 to_bar\nUP 0 back\nHALT\n";
  Recorder out;
  support::Result<std::size_t> total = assembler::Parse(source, out, &log);
  // 8 bytes for LOAD, 36 for the menu block that DOWN and UP form together, and 2 for HALT.
  expect(total.ok() && *total == 46, "the source should assemble to 46 bytes");
  // Each string is given its length because it starts with a zero byte, where a plain C string
  // would end. The literals are split after escapes such as \x03 because a following f, b or 1
  // would be read as one more hex digit.
  const std::vector<std::string> writes = {std::string("\x00\x03\x03"
                                                       "foo\x01\x20",
                                                       8),
                                           std::string("\x00\x0a\x06"
                                                       "to_bar\x01"
                                                       "1"
                                                       "\x00\x0a\x04"
                                                       "back\x01"
                                                       "0"
                                                       "\x00\x07"
                                                       "\x00\x08\x03"
                                                       "bar\x01"
                                                       "1"
                                                       "\x00\x08\x01"
                                                       "_\x01"
                                                       "0",
                                                       36),
                                           std::string("\x00\x07", 2)};
  // Comparing the vectors checks where each write ends as well as the bytes: the same 46 bytes in
  // two or four writes would fail.
  expect(out.writes == writes, "the writes should be LOAD, the menu block and HALT");

  std::string bytes;
  for (const std::string& w : out.writes) bytes += w;
  support::Result<std::string> back = dis::ToSource(bytes, dis::Settings{});
  expect(back.ok() && back->starts_with("LOAD foo 32 ") &&
             back->find("\nDOWN bar 1 to_bar ") != std::string::npos,
         "the bytes should read back as the source's lines");
  Recorder again;
  expect(back.ok() && assembler::Parse(*back, again).ok() && again.writes == out.writes,
         "the source read back should assemble to the same writes");

  Recorder full(2);
  // LOAD is kept and the menu block's write is refused. No log is passed, which keeps this run out
  // of the line count at the end.
  support::Result<std::size_t> failed = assembler::Parse(source, full);
  expect(!failed.ok() && failed.error().Message() == "write menus.bin: disk full",
         "the writer's error should come back unchanged");

  // Columns count from 1: `MOVE a 7 b ` fills 11, so the extra 8 stands at 12. The writes in `out`
  // were compared above, so reusing it disturbs no check.
  support::Result<std::size_t> bad = assembler::Parse("MOVE a 7 b 8\n", out);
  expect(!bad.ok() && bad.error().Message() == "file:1:12: unexpected token \"8\" (expected <eol>)",
         "a syntax error should come back with its position");

  if (argc > 1) {
    support::Result<assembler::pre::processor> flags =
        assembler::pre::processor::newProcessor(argv[1]);
    expect(flags.ok(), "the flag file should load");
    if (flags.ok()) {
      // The flag file has to give blocked the number 9 and retry 10. The first operand, locked,
      // stays a name, and the comment goes with the blanks before it.
      support::Result<std::string> rewritten =
          flags->run("CATCH locked blocked 1  # leave\nCROAK retry 0\n", &log);
      expect(rewritten.ok() && *rewritten == "CATCH locked 9 1\nCROAK 10 0\n",
             "the flags should be rewritten into their numbers");
      Recorder flagged;
      // An empty source stands in for a failed rewrite, whose result has no value to read.
      support::Result<std::size_t> bytes =
          assembler::Parse(rewritten.ok() ? *rewritten : std::string(), flagged);
      expect(bytes.ok() && flagged.writes.size() == 2, "the rewritten source should assemble");
    }
  }

  log.Flush();
  expect(progress.data.find("parsing line LOAD: [Arg] Sym: foo Size: 32\n") != std::string::npos,
         "the progress log should go to the program's own writer");
  expect(progress.data.find("translated flag blocked to 9\n") != std::string::npos,
         "the flag stage's progress lines should go to the log it was given");
  // The first Parse and the flag run share the log, so passing it to another call would move this
  // count.
  const std::size_t lines =
      static_cast<std::size_t>(std::count(progress.data.begin(), progress.data.end(), '\n'));
  expect(lines == 11, "only the runs given the log should write progress lines");
  return failures == 0 ? 0 : 1;
}
