// The playground's view of the toolchain, for JavaScript: each call runs the
// real command-line driver (cli::Run for asm, asmlist::Run for asm-list,
// asmfmt::Run for asm-fmt, asmdis::Run for asm-dis) on files in the module's
// in-memory file system, so the page shows exactly what the tools print,
// byte for byte.
//
//   const r = Module.assemble(source, table);  // { bytes, log, status }
//   const l = Module.list(source, table);      // { listing, diagnostics, json, status }
//   const f = Module.format(source);           // { text, error, status }
//   const d = Module.disassemble(bytes, { name: "menu.bin", raw, strict, json });
//                                              // { text, messages, status }
//
// Every argument is passed; disassemble's options may be undefined.
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "asm-dis/driver.h"
#include "asm-fmt/driver.h"
#include "asm-list/driver.h"
#include "cli.h"
#include "support/text.h"
#include "support/writer.h"

namespace {

using emscripten::val;

// The names the tools see. Messages that name a file (asm-list's
// diagnostics) show these, so they are short and plain.
constexpr const char* kSource = "main.asm";
constexpr const char* kTable = "flags.csv";
// asm-dis reads its file in a folder of its own, under the name the page
// gives (the name of the file the user opened), which its messages show.
constexpr const char* kBytecodeDir = "/bytecode";
constexpr const char* kBytecode = "main.bin";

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

val assemble(const std::string& source, const std::string& table) {
  support::StringWriter bytes, err;
  int status = 1;
  if (stage(source, table, err)) {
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
  }
  val result = val::object();
  result.set("text", text(formatted.data));
  result.set("error", text(err.data));
  result.set("status", status);
  return result;
}

// A switch of `options` (an object, or undefined for none) that is set.
bool option(const val& options, const char* name) {
  return options.isUndefined() || options.isNull() ? false : options[name].isTrue();
}

// The file name asm-dis is given: options.name when it names a file of the
// folder (a browser gives a file's name without its folder), else main.bin.
std::string bytecodeName(const val& options) {
  if (options.isUndefined() || options.isNull()) return kBytecode;
  const val name = options["name"];
  if (!name.isString()) return kBytecode;
  std::string given = name.as<std::string>();
  const bool plain = !given.empty() && given.size() <= 255 && given != "." && given != ".." &&
                     given.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
  return plain ? given : kBytecode;
}

// asm-dis on `bytes`: the source as text (or the JSON document, with
// options.json), its notes and errors as messages, and its exit status.
val disassemble(const std::string& bytes, const val& options) {
  const std::string name = bytecodeName(options);
  std::vector<std::string_view> args{"asm-dis"};
  if (option(options, "raw")) args.push_back("--raw");
  if (option(options, "strict")) args.push_back("--strict");
  if (option(options, "json")) args.push_back("--json");
  // A name such as -x.bin is the file's, not an option.
  args.push_back("--");
  args.push_back(name);

  support::StringWriter source, messages;
  int status = 1;
  const std::string path = std::string(kBytecodeDir) + "/" + name;
  const bool folder = ::mkdir(kBytecodeDir, 0700) == 0 || errno == EEXIST;
  // The other calls name their files relative to the first folder.
  char* home = ::getcwd(nullptr, 0);
  if (folder && home != nullptr && writeFile(path.c_str(), bytes) && ::chdir(kBytecodeDir) == 0) {
    status = asmdis::Run(args, source, messages);
    (void)::chdir(home);
  } else {
    (void)messages.Write(support::Concat("asm-dis: error: read ", name, ": out of memory\n"));
  }
  std::free(home);
  // The file goes with the call: a large one would hold its memory.
  (void)::unlink(path.c_str());
  val result = val::object();
  result.set("text", text(source.data));
  result.set("messages", text(messages.data));
  result.set("status", status);
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(menuasm) {
  emscripten::function("assemble", &assemble);
  emscripten::function("list", &list);
  emscripten::function("format", &format);
  emscripten::function("disassemble", &disassemble);
}
