// The language server's answer to a keystroke: a one-character change in
// the middle of a source, then its diagnostics published, for sources of
// 10,000 and 1,000,000 lines, inside a batch of 20,000 menu entries, and in
// a source at asm's limit of a million instructions; beside it a whole
// re-reading of the same source, which is what each keystroke would cost
// without blocks; the keystroke after documents in 2,000 other folders were
// opened and closed; and the answer to a formatting request.
//
//   build/bench/bench/lsp_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "lex/scanner.h"
#include "lsp/checker.h"
#include "lsp/frame.h"
#include "lsp/server.h"

namespace {

class nullWriter : public support::Writer {
 public:
  support::Result<std::size_t> Write(std::string_view bytes) override { return bytes.size(); }
};

// A menu source of `lines` lines: instructions, batches, an empty line every
// eighth line (so that a million lines stay below asm's instruction limit)
// and one mistake every thousand lines (or, with `mistakes` false, a line
// out of the canonical layout).
std::string source(std::size_t lines, bool mistakes = true) {
  static constexpr std::string_view kLines[] = {
      "LOAD greeting 32\n",      "MOVE main\n", "DOWN account 1 my_account\n", "UP 0 back\n",
      "HALT  # show the menu\n", "\n",          "RELOAD greeting\n",           "MOVE account\n",
  };
  std::string text;
  for (std::size_t k = 0; k < lines; ++k) {
    const std::string_view odd = mistakes ? "load foo\n" : "LOAD   foo\n";
    text.append(k % 1000 == 999 ? odd : kLines[k % 8]);
  }
  return text;
}

// `entries` lines of one batch of menu entries, each with a choice of its
// own, between two ordinary paragraphs of 1,000 lines.
std::string batchSource(std::size_t entries) {
  std::string text = source(1000);
  for (std::size_t k = 0; k < entries; ++k) {
    const std::string n = std::to_string(k);
    text.append("DOWN menu_" + n + " " + n + " to_menu_" + n + "\n");
  }
  text.append("HALT\n");
  text.append(source(1000));
  return text;
}

// A source of exactly asm's limit of a million instructions, one a line:
// the last is refused as one too many. One line in a thousand is an
// instruction with no encoding, an error that still counts.
std::string limitSource() {
  static constexpr std::string_view kLines[] = {
      "LOAD greeting 32\n", "MOVE main\n",       "DOWN account 1 my_account\n",
      "UP 0 back\n",        "HALT  # show it\n", "RELOAD greeting\n",
      "MOVE account\n",     "MOVE shop\n",
  };
  std::string text;
  for (std::size_t k = 0; k < lex::MAX_INSTRUCTIONS; ++k) {
    text.append(k % 1000 == 999 ? "HALT 5\n" : kLines[k % 8]);
  }
  return text;
}

std::string message(const lsp::json& m) { return lsp::Framed(m.dump()); }

// A server with `text` open as `uri`, its diagnostics published.
void open(lsp::Server& server, const std::string& uri, std::string text) {
  server.Receive(message({{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "initialize"},
                          {"params", {{"capabilities", lsp::json::object()}}}}));
  server.Receive(message({{"jsonrpc", "2.0"},
                          {"method", "textDocument/didOpen"},
                          {"params",
                           {{"textDocument",
                             {{"uri", uri},
                              {"languageId", "menuasm"},
                              {"version", 1},
                              {"text", std::move(text)}}}}}}));
  server.Process();
  server.Publish();
}

// A letter typed at `line`, column `character`, of `uri`, or taken out
// again; then the diagnostics published.
void keystroke(lsp::Server& server, const std::string& uri, std::size_t line, std::size_t character,
               bool typed) {
  lsp::json range = {{"start", {{"line", line}, {"character", character}}},
                     {"end", {{"line", line}, {"character", character + (typed ? 1 : 0)}}}};
  server.Receive(
      message({{"jsonrpc", "2.0"},
               {"method", "textDocument/didChange"},
               {"params",
                {{"textDocument", {{"uri", uri}, {"version", 2}}},
                 {"contentChanges", {{{"range", range}, {"text", typed ? "" : "x"}}}}}}}));
  server.Process();
  server.Publish();
}

// Keystrokes into the word at `character` of `line` of `text`, a letter
// typed and taken out again by turns.
void keystrokes(benchmark::State& state, std::string text, std::size_t line,
                std::size_t character) {
  nullWriter out;
  lsp::Server server(out);
  const std::string uri = "file:///bench/main.asm";
  open(server, uri, std::move(text));
  bool typed = false;
  for (auto _ : state) {
    keystroke(server, uri, line, character, typed);
    typed = !typed;
  }
}

void BM_Keystroke(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  // In the middle: a letter typed into "greeting".
  keystrokes(state, source(lines), lines / 2 / 8 * 8, 6);
  state.SetLabel(std::to_string(lines) + " lines");
}
BENCHMARK(BM_Keystroke)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Into the target of the entry in the middle of a batch of 20,000 entries:
// the batch is one block, read whole.
void BM_KeystrokeInBatch(benchmark::State& state) {
  const auto entries = static_cast<std::size_t>(state.range(0));
  keystrokes(state, batchSource(entries), 1000 + entries / 2, 5);
  state.SetLabel(std::to_string(entries) + " entries");
}
BENCHMARK(BM_KeystrokeInBatch)->Arg(20000)->Unit(benchmark::kMillisecond);

// Into "greeting" in the middle of a source of a million instructions.
void BM_KeystrokeAtLimit(benchmark::State& state) {
  keystrokes(state, limitSource(), lex::MAX_INSTRUCTIONS / 2 / 8 * 8, 6);
}
BENCHMARK(BM_KeystrokeAtLimit)->Unit(benchmark::kMillisecond);

// A keystroke in a 10,000-line source after a document was opened and closed
// in each of `folders` other folders, each with a flags.csv of its own.
void BM_KeystrokeAfterFolders(benchmark::State& state) {
  const auto folders = static_cast<std::size_t>(state.range(0));
  std::string tmp = (std::filesystem::temp_directory_path() / "lsp-bench-XXXXXX").string();
  if (::mkdtemp(tmp.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::filesystem::path root = tmp;
  nullWriter out;
  lsp::Server server(out);
  const std::string uri = "file://" + (root / "main.asm").string();
  open(server, uri, source(10000));
  for (std::size_t k = 0; k < folders; ++k) {
    const std::filesystem::path dir = root / std::to_string(k);
    std::filesystem::create_directory(dir);
    std::FILE* table = std::fopen((dir / "flags.csv").c_str(), "w");
    if (table != nullptr) {
      std::fputs("flag,blocked,9\n", table);
      std::fclose(table);
    }
    const std::string other = "file://" + (dir / "a.asm").string();
    server.Receive(message({{"jsonrpc", "2.0"},
                            {"method", "textDocument/didOpen"},
                            {"params",
                             {{"textDocument",
                               {{"uri", other},
                                {"languageId", "menuasm"},
                                {"version", 1},
                                {"text", "CATCH x blocked 1\n"}}}}}}));
    server.Receive(message({{"jsonrpc", "2.0"},
                            {"method", "textDocument/didClose"},
                            {"params", {{"textDocument", {{"uri", other}}}}}}));
    server.Process();
    server.Publish();
  }
  bool typed = false;
  for (auto _ : state) {
    keystroke(server, uri, 5000, 6, typed);
    typed = !typed;
  }
  std::filesystem::remove_all(root);
  state.SetLabel(std::to_string(folders) + " folders");
}
BENCHMARK(BM_KeystrokeAfterFolders)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

// A hover on a menu entry in the middle of the source.
void BM_Hover(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  const std::string text = source(lines);
  lsp::Checker checker;
  checker.Reset(text, nullptr);
  std::size_t at = 0;
  for (std::size_t k = 0; k < lines / 2 / 8 * 8 + 2; ++k) at = text.find('\n', at) + 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(checker.RowsIn(text, at, text.find('\n', at) + 1));
  }
}
BENCHMARK(BM_Hover)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_WholeReading(benchmark::State& state) {
  const std::string text = source(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    lsp::Checker checker(text.size());  // one block: the whole source at once
    checker.Reset(text, nullptr);
    benchmark::DoNotOptimize(checker.BlockCount());
  }
}
BENCHMARK(BM_WholeReading)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// textDocument/formatting of a source with a line out of layout every
// thousand lines: the layout of the whole text and the one edit.
void BM_Formatting(benchmark::State& state) {
  nullWriter out;
  lsp::Server server(out);
  const std::string uri = "file:///bench/main.asm";
  open(server, uri, source(static_cast<std::size_t>(state.range(0)), false));
  const lsp::json params = {{"textDocument", {{"uri", uri}}},
                            {"options", {{"tabSize", 4}, {"insertSpaces", true}}}};
  int id = 2;
  for (auto _ : state) {
    server.Receive(message({{"jsonrpc", "2.0"},
                            {"id", id++},
                            {"method", "textDocument/formatting"},
                            {"params", params}}));
    server.Process();
  }
}
BENCHMARK(BM_Formatting)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
