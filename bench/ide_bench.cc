// The language server's editing requests on a source of 1,000,000 lines
// (about 15 MB, menu batches, a flag name on every tenth line, a comment
// with a non-ASCII letter on every eighth): each request answered from the
// open document, as asm-lsp answers it, and a rename of a flag name used
// 100,000 times, across the source and the flag table.
//
//   build/bench/bench/ide_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "lsp/frame.h"
#include "lsp/server.h"

namespace {

// Measures how long a language server takes to answer single requests about one large open
// document. Each benchmark passes a method name and parameters to request(), which frames one
// message and times the server receiving and processing it. The server is built once, on the first
// request, by the messages that initialize it and open the document; all benchmarks then share it.
// None of them sends a change, so each finds the text as it was opened. Answers go to a writer
// that only counts bytes, from which the mean answer size is reported.
class nullWriter : public support::Writer {
 public:
  support::Result<std::size_t> Write(std::string_view bytes) override {
    written += bytes.size();
    return bytes.size();
  }
  std::size_t written = 0;
};

constexpr std::size_t kLines = 1000000;

std::string source() {
  static constexpr std::string_view kLines8[] = {
      "LOAD greeting 32\n",         "MOVE main\n", "DOWN account 1 my_account\n", "UP 0 back\n",
      "HALT  # show the menu, é\n", "\n",          "RELOAD greeting\n",           "MOVE account\n",
  };
  std::string text;
  for (std::size_t k = 0; k < kLines; ++k) {
    text.append(k % 10 == 9 ? "CROAK blocked 1\n" : kLines8[k % 8]);
  }
  return text;
}

std::string message(const lsp::json& m) { return lsp::Framed(m.dump()); }

// One server with the source open beside its flag table, shared by the
// benchmarks.
struct fixture {
  // Must stay declared before the server, which is constructed from it: members are initialized in
  // declaration order.
  nullWriter out;
  lsp::Server server{out};
  std::string uri;
  fixture() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ide_bench";
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the table is complete on
    // disk before the document beside it is opened.
    std::ofstream(dir / "flags.csv") << "flag,blocked,9\n";
    uri = lsp::UriOfPath((dir / "menu.asm").string());
    server.Receive(message({{"jsonrpc", "2.0"},
                            {"id", 1},
                            {"method", "initialize"},
                            {"params",
                             {{"capabilities", lsp::json::object()},
                              {"initializationOptions", {{"inlayHints", true}}}}}}));
    server.Receive(message({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", {}}}));
    server.Receive(message(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", uri}, {"languageId", "menuasm"}, {"version", 1}, {"text", source()}}}}}}));
    server.Process();
    // Diagnostics for the opened text are published here, outside any timed loop; request() never
    // publishes.
    server.Publish();
  }
};

fixture& shared() {
  static fixture f;
  return f;
}

lsp::json position(int line, int character) { return {{"line", line}, {"character", character}}; }

// A screen of 60 lines in the middle of the source.
lsp::json screen() {
  return {{"start", position(kLines / 2, 0)}, {"end", position(kLines / 2 + 60, 0)}};
}

void request(benchmark::State& state, const std::string& method, lsp::json params) {
  fixture& f = shared();
  params["textDocument"] = {{"uri", f.uri}};
  const std::string framed =
      message({{"jsonrpc", "2.0"}, {"id", 2}, {"method", method}, {"params", params}});
  // Taken after shared() has built the fixture, so the output of opening the document is not
  // counted.
  const std::size_t before = f.out.written;
  for (auto _ : state) {
    f.server.Receive(framed);
    f.server.Process();
  }
  state.counters["answer_bytes"] =
      static_cast<double>(f.out.written - before) / static_cast<double>(state.iterations());
}

const int kMiddle = static_cast<int>(kLines / 2);

void BM_CodeAction(benchmark::State& s) {
  request(s, "textDocument/codeAction",
          {{"range", screen()}, {"context", {{"diagnostics", lsp::json::array()}}}});
}
void BM_SemanticTokensRange(benchmark::State& s) {
  request(s, "textDocument/semanticTokens/range", {{"range", screen()}});
}
void BM_SemanticTokensFull(benchmark::State& s) {
  request(s, "textDocument/semanticTokens/full", {});
}
void BM_FoldingRange(benchmark::State& s) { request(s, "textDocument/foldingRange", {}); }
void BM_DocumentSymbol(benchmark::State& s) { request(s, "textDocument/documentSymbol", {}); }
void BM_InlayHint(benchmark::State& s) {
  request(s, "textDocument/inlayHint", {{"range", screen()}});
}
void BM_HoverOnEntry(benchmark::State& s) {
  request(s, "textDocument/hover", {{"position", position(kMiddle + 2, 1)}});
}
void BM_HoverOnMnemonic(benchmark::State& s) {
  request(s, "textDocument/hover", {{"position", position(kMiddle, 1)}});
}
void BM_SignatureHelp(benchmark::State& s) {
  // Column 8 lies inside "account", the first operand.
  request(s, "textDocument/signatureHelp", {{"position", position(kMiddle + 2, 8)}});
}
void BM_Completion(benchmark::State& s) {
  // Column 6 is just before the "b" of "blocked", where the operand starts.
  request(s, "textDocument/completion", {{"position", position(kMiddle + 9, 6)}});
}
void BM_DocumentHighlight(benchmark::State& s) {
  request(s, "textDocument/documentHighlight", {{"position", position(kMiddle + 9, 8)}});
}
void BM_References(benchmark::State& s) {
  request(s, "textDocument/references", {{"position", position(kMiddle + 9, 8)}});
}
// 100,000 uses of the name, and its record in the table.
void BM_RenameFlag(benchmark::State& s) {
  // The answer is a set of edits for the client to apply; none is applied here, so the next
  // iteration finds "blocked" again.
  request(s, "textDocument/rename",
          {{"position", position(kMiddle + 9, 8)}, {"newName", "frozen"}});
}

}  // namespace

BENCHMARK(BM_CodeAction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemanticTokensRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemanticTokensFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldingRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentSymbol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InlayHint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverOnEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverOnMnemonic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignatureHelp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Completion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentHighlight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_References)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameFlag)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
