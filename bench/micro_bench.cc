// Micro-benchmarks of the pieces a run spends its time in: the tokeniser,
// the parser, the encoder, menu blocks, the flag table's CSV load (as asm
// loads it, and as asm-list does, with its checks) and the progress lines.
// Texts are made here, so the binary needs no files.
//
//   build/bench/bench/micro_bench --benchmark_filter=Tokenise
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "asm/ast.h"
#include "asm/batcher.h"
#include "asm/encoder.h"
#include "asm/flag/flag.h"
#include "asm/menu/menu.h"
#include "asm/parse.h"
#include "asm/parser.h"
#include "asm/tokens.h"
#include "check/table.h"
#include "lex/scanner.h"
#include "support/progress.h"
#include "vm/opcodes.h"

namespace {

// Takes every write and keeps nothing, as /dev/null does.
class nullWriter : public support::Writer {
 public:
  support::Result<std::size_t> Write(std::string_view bytes) override { return bytes.size(); }
};

nullWriter& discard() {
  static nullWriter writer;
  return writer;
}

// Progress lines go nowhere while benchmarks run; the clock stands still so
// that the timestamp is formatted once.
support::ProgressLog& quietProgress() {
  static support::ProgressLog log(discard(), []() -> std::int64_t { return 1700000000; });
  return log;
}

// A source of `lines` lines of every operand shape, in a fixed order.
std::string mixedSource(int lines) {
  static constexpr std::string_view shapes[] = {
      "HALT\n",
      "MOVE node_1234\n",
      "\tRELOAD\tcache_7\n",
      "LOAD greeting_12 2117513\n",
      "MOVE target7 300  # a comment\n",
      "CROAK 9 1\n",
      "CATCH error_3 200 1\n",
      "MOUT label_4 display_5\n",
      "INCMP * next_6\n",
      "INCMP sub3 3 sel\n",
      "MOVE from_4 to_node desc\n",
      "MNEXT more 1 2 next page\r\n",
  };
  std::string text;
  for (int i = 0; i < lines; ++i)
    text.append(shapes[static_cast<std::size_t>(i) % std::size(shapes)]);
  return text;
}

constexpr int kLines = 10000;

void setRates(benchmark::State& state, const std::string& text, int lines) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * lines);
}

void BM_Tokenise(benchmark::State& state) {
  const std::string text = mixedSource(kLines);
  for (auto _ : state) {
    assembler::AsmScanner scanner("file", text);
    std::size_t tokens = 0;
    for (lex::Lexeme t = scanner.Scan(); t.Kind != lex::END_OF_INPUT; t = scanner.Scan()) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  setRates(state, text, kLines);
}
BENCHMARK(BM_Tokenise);

class countingSink : public assembler::InstructionSink {
 public:
  support::Status Take(const assembler::Instruction& instruction) override {
    count += instruction.OpArg.Sym ? 2u : 1u;
    return support::Status::Ok();
  }
  std::size_t count = 0;
};

void BM_ParseCheck(benchmark::State& state) {
  const std::string text = mixedSource(kLines);
  for (auto _ : state) {
    support::Status status = assembler::checkSource("file", text);
    benchmark::DoNotOptimize(status.ok());
  }
  setRates(state, text, kLines);
}
BENCHMARK(BM_ParseCheck);

void BM_ParseInto(benchmark::State& state) {
  const std::string text = mixedSource(kLines);
  for (auto _ : state) {
    countingSink sink;
    support::Status status = assembler::parseSourceInto("file", text, sink);
    benchmark::DoNotOptimize(sink.count);
  }
  setRates(state, text, kLines);
}
BENCHMARK(BM_ParseInto);

// The shapes of the encoder, one instruction each, progress lines included.
void BM_Encode(benchmark::State& state) {
  support::ProgressLog& log = quietProgress();
  std::vector<assembler::Instruction> lines;
  {
    assembler::Instruction halt{"HALT", {}, {}};
    assembler::Instruction load{"LOAD", {}, {}};
    load.OpArg.Sym = "greeting_12";
    load.OpArg.Size = 2117513;
    assembler::Instruction sel{"INCMP", {}, {}};
    sel.OpArg.Sym = "*";
    sel.OpArg.Selector = "next_6";
    assembler::Instruction sig{"CATCH", {}, {}};
    sig.OpArg.Sym = "error_3";
    sig.OpArg.Size = 200;
    sig.OpArg.Flag = 1;
    lines = {halt, load, sel, sig};
  }
  std::size_t total = 0;
  for (auto _ : state) {
    for (const assembler::Instruction& line : lines) {
      support::Result<std::size_t> n =
          assembler::parseOne(*vm::OpcodeIndex(line.OpCode), line, discard(), &log);
      total += *n;
    }
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(static_cast<std::int64_t>(
      state.iterations() * static_cast<benchmark::IterationCount>(lines.size())));
}
BENCHMARK(BM_Encode);

// The whole assembly loop: parse, encode, progress lines and writes.
void BM_Parse(benchmark::State& state) {
  support::ProgressLog& log = quietProgress();
  const std::string text = mixedSource(kLines);
  for (auto _ : state) {
    support::Result<std::size_t> total = assembler::Parse(text, discard(), &log);
    benchmark::DoNotOptimize(total.ok());
  }
  setRates(state, text, kLines);
}
BENCHMARK(BM_Parse);

// One batch of state.range(0) entries, added and written as one block.
void BM_MenuBlock(benchmark::State& state) {
  support::ProgressLog& log = quietProgress();
  const auto entries = static_cast<int>(state.range(0));
  assembler::Arg down;
  down.Sym = "sub_menu";
  down.Size = 7;
  down.Selector = "to_sub";
  assembler::Arg up;
  up.Size = 0;
  up.Selector = "back";
  std::size_t bytes = 0;
  for (auto _ : state) {
    assembler::Batcher batcher(&log);
    for (int i = 0; i < entries; ++i) {
      support::Result<std::size_t> added =
          batcher.MenuAdd(discard(), i % 2 ? "UP" : "DOWN", i % 2 ? up : down);
      benchmark::DoNotOptimize(added.ok());
    }
    bytes += *batcher.MenuExit(discard());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * entries);
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_MenuBlock)->Arg(4)->Arg(10000);

// A flag table of `records` records in a temporary file, removed with it.
struct tableFile {
  explicit tableFile(std::int64_t records) {
    const int fd = mkstemp(path);
    if (fd < 0) return;
    csv = "name,value,description\n";
    for (std::int64_t i = 0; i < records; ++i) {
      std::string n = std::to_string(i);
      csv += "flag,flag_" + n + "," + std::to_string(8 + i) + ",\"the flag " + n + ", quoted\"\n";
    }
    written = write(fd, csv.data(), csv.size()) == static_cast<ssize_t>(csv.size());
    close(fd);
  }
  ~tableFile() { unlink(path); }
  tableFile(const tableFile&) = delete;
  tableFile& operator=(const tableFile&) = delete;

  char path[32] = "/tmp/asm-bench-flags-XXXXXX";
  std::string csv;
  bool written = false;
};

// Loading a flag table of state.range(0) records from a temporary file.
void BM_CsvLoad(benchmark::State& state) {
  tableFile file(state.range(0));
  if (!file.written) state.SkipWithError("cannot write the table");
  for (auto _ : state) {
    if (!file.written) break;
    assembler::FlagParser table = assembler::NewFlagParser();
    support::Result<std::int64_t> records = table.Load(file.path);
    benchmark::DoNotOptimize(records.ok());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.csv.size()));
}
BENCHMARK(BM_CsvLoad)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same table as asm-list loads it: the loader with its notes, the file's
// text for positions, and the checks of every record.
void BM_CheckedTableLoad(benchmark::State& state) {
  tableFile file(state.range(0));
  if (!file.written) state.SkipWithError("cannot write the table");
  for (auto _ : state) {
    if (!file.written) break;
    check::Table table;
    std::vector<check::Diagnostic> diagnostics;
    table.Load(file.path, diagnostics);
    benchmark::DoNotOptimize(diagnostics.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.csv.size()));
}
BENCHMARK(BM_CheckedTableLoad)->Arg(100000)->Unit(benchmark::kMillisecond);

// The three progress lines of an ordinary instruction.
void BM_ProgressLines(benchmark::State& state) {
  support::ProgressLog& log = quietProgress();
  assembler::Instruction load{"LOAD", {}, {}};
  load.OpArg.Sym = "greeting_12";
  load.OpArg.Size = 2117513;
  // As Parse does: the Arg text form once per instruction, then three lines.
  std::string argText;
  for (auto _ : state) {
    argText.clear();
    load.OpArg.AppendText(argText);
    log.Line("parsing line ", load.OpCode, ": ", argText);
    log.Line("have size ", load.OpCode, " ", argText, " (", support::Decimal(*load.OpArg.Size),
             ")");
    log.Line("wrote ", support::Decimal(15), " bytes for ", argText);
  }
  log.Flush();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ProgressLines);

}  // namespace

BENCHMARK_MAIN();
