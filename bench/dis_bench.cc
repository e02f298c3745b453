// Benchmarks of the disassembler: an ordinary mix of instructions and menu
// blocks, and the worst inputs for each of its passes: offsets where every
// pair of bytes is an opcode, symbols of the greatest length, a cutting
// ambiguous at every other instruction, a run of display lines whose blocks
// pair far and fail late, one block that fills the input, and bytes that
// stop short at their end (the error path, which reads them three times).
// Each input is about 8 MB.
//
//   build/bench/bench/dis_bench --benchmark_filter=Menu
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "asm/parse.h"
#include "dis/disassemble.h"
#include "dis/listing.h"
#include "support/writer.h"

namespace {

constexpr std::size_t kSize = 8 << 20;

std::string assembled(std::string_view source) {
  support::StringWriter out;
  if (!assembler::Parse(source, out)) return {};
  return out.data;
}

std::string repeated(std::string_view unit) {
  std::string out;
  out.reserve(kSize + unit.size());
  while (out.size() < kSize) out.append(unit);
  return out;
}

std::string mixed() {
  return repeated(
      assembled("LOAD greeting_12 2117513\nMOVE target7 300\nCROAK 9 1\nCATCH error_3 200 1\n"
                "MOUT label_4 display_5\nINCMP * next_6\nMOVE from_4 to_node\nHALT\n"
                "DOWN account 1 my_account\nDOWN settings 2 settings\nUP 0 back\nMAP x\n"));
}

// Every pair of bytes is NOOP, and no NOOP has an operand.
std::string zeros() { return std::string(kSize, '\0'); }

std::string longSymbols() {
  return repeated(assembled("MOVE " + std::string(255, 'a') + " " + std::string(255, 'b') + "\n"));
}

// NOOP a, NOOP 264 0: or NOOP 97 0, CROAK 8 0.
std::string ambiguous() {
  return repeated(std::string("\x00\x00\x01\x61\x00\x00\x02\x01\x08\x00", 10));
}

// Display lines "MOUT a 1" (the last one `last`), the HALT, then as many
// match lines `match`.
std::string displaysThenMatches(std::string_view last, std::string_view match) {
  const std::string display = assembled("MOUT a 1\n");
  const std::string matchLine = assembled(match);
  const std::size_t lines = kSize / (display.size() + matchLine.size());
  std::string out;
  for (std::size_t i = 1; i < lines; ++i) out.append(display);
  out.append(assembled(last)).append(assembled("HALT\n"));
  for (std::size_t i = 0; i < lines; ++i) out.append(matchLine);
  return out;
}

// Display lines with the choice 1 and a last one with 2, the HALT, then
// match lines with the choice 1: every start of a block pairs up to its
// last line and fails there.
std::string menuRun() { return displaysThenMatches("MOUT a 2\n", "INCMP x 1\n"); }

// One block that fills the input, its entries "UP 1 a".
std::string oneBlock() { return displaysThenMatches("MOUT a 1\n", "INCMP _ 1\n"); }

std::string stopsShort() { return mixed() + std::string("\x00", 1); }

void run(benchmark::State& state, const std::string& bytes) {
  dis::Settings settings;
  std::string text;
  std::size_t lines = 0;
  for (auto _ : state) {
    text.clear();
    dis::TextListing listing(bytes, text);
    const dis::Outcome outcome = dis::Disassemble(bytes, settings, listing);
    lines = outcome.Lines;
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_DisMixed(benchmark::State& state) { run(state, mixed()); }
void BM_DisZeros(benchmark::State& state) { run(state, zeros()); }
void BM_DisLongSymbols(benchmark::State& state) { run(state, longSymbols()); }
void BM_DisAmbiguous(benchmark::State& state) { run(state, ambiguous()); }
void BM_DisMenuRun(benchmark::State& state) { run(state, menuRun()); }
void BM_DisOneBlock(benchmark::State& state) { run(state, oneBlock()); }
void BM_DisStopsShort(benchmark::State& state) { run(state, stopsShort()); }

BENCHMARK(BM_DisMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisZeros)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisLongSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisAmbiguous)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisMenuRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisOneBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisStopsShort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
