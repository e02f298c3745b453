// The playground's view of the toolchain, for JavaScript: each call runs the
// real command-line driver (cli::Run for asm, asmlist::Run for asm-list,
// asmfmt::Run for asm-fmt) on files in the module's in-memory file system,
// so the page shows exactly what the tools print, byte for byte.
//
//   const r = Module.assemble(source, table);  // { bytes, log, status }
//   const l = Module.list(source, table);      // { listing, diagnostics, json, status }
//   const f = Module.format(source);           // { text, error, status }
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "asm-fmt/driver.h"
#include "asm-list/driver.h"
#include "cli.h"
#include "support/progress.h"
#include "support/writer.h"

namespace {

using emscripten::val;

// The names the tools see. Messages that name a file (asm-list's
// diagnostics) show these, so they are short and plain.
constexpr const char* kSource = "main.asm";
constexpr const char* kTable = "flags.csv";

bool writeFile(const char* path, const std::string& bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && whole;
}

val uint8Array(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Constructed from a view into the heap, the array is a copy of its own, so
  // it survives the next call and the heap's growth.
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), data));
}

// Text as a browser reads bytes: TextDecoder, so that a byte that is not
// UTF-8 shows as the same replacement character wherever it is decoded.
val text(std::string_view bytes) {
  return val::global("TextDecoder").new_().call<val>("decode", uint8Array(bytes));
}

// The command line for `tool`: an empty table is no -f, as for the tools.
std::vector<std::string_view> arguments(std::string_view tool, const std::string& table,
                                        std::string_view extra = {}) {
  std::vector<std::string_view> args{tool};
  if (!extra.empty()) args.push_back(extra);
  if (!table.empty()) {
    args.push_back("-f");
    args.push_back(kTable);
  }
  args.push_back(kSource);
  return args;
}

// Puts the inputs where the command line names them; a failure here is the
// module's own (its file system full), reported as asm reports a read error.
bool stage(const std::string& source, const std::string& table, support::StringWriter& err) {
  if (writeFile(kSource, source) && (table.empty() || writeFile(kTable, table))) return true;
  (void)err.Write("read error: out of memory\n");
  return false;
}

// A writer that drops everything, for the progress log between calls: the
// writer of a call lives only as long as the call.
class discardWriter : public support::Writer {
 public:
  support::Result<std::size_t> Write(std::string_view bytes) override { return bytes.size(); }
};

// asm-list leaves the assembler's progress lines pending in the log, as its
// process ends there; in one module they would reach the next asm run's
// standard error ahead of its own lines. Between calls the log writes
// nowhere, not to the console.
void dropProgress() {
  static discardWriter discard;
  support::Progress().SetWriter(&discard);
  support::Progress().Flush();
}

val assemble(const std::string& source, const std::string& table) {
  support::StringWriter bytes, err;
  int status = 1;
  if (stage(source, table, err)) {
    dropProgress();
    // asm writes its progress lines and its messages to one stream, in order.
    status = cli::Run(arguments("asm", table), bytes, err);
  }
  val result = val::object();
  result.set("bytes", uint8Array(bytes.data));
  result.set("log", text(err.data));
  result.set("status", status);
  return result;
}

val list(const std::string& source, const std::string& table) {
  support::StringWriter listing, diagnostics, json, unused;
  int status = 1;
  if (stage(source, table, diagnostics)) {
    status = asmlist::Run(arguments("asm-list", table), listing, diagnostics);
    // The document gives the editor each diagnostic's line and column
    // without reading the text back.
    (void)asmlist::Run(arguments("asm-list", table, "--json"), json, unused);
    dropProgress();
  }
  val result = val::object();
  result.set("listing", text(listing.data));
  result.set("diagnostics", text(diagnostics.data));
  result.set("json", text(json.data));
  result.set("status", status);
  return result;
}

// asm-fmt on the source: the table plays no part in the layout.
val format(const std::string& source) {
  support::StringWriter formatted, err;
  int status = 1;
  if (stage(source, "", err)) {
    status = asmfmt::Run(std::vector<std::string_view>{"asm-fmt", kSource}, formatted, err);
    dropProgress();
  }
  val result = val::object();
  result.set("text", text(formatted.data));
  result.set("error", text(err.data));
  result.set("status", status);
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(menuasm) {
  emscripten::function("assemble", &assemble);
  emscripten::function("list", &list);
  emscripten::function("format", &format);
}
