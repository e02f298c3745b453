// The playground's view of the toolchain, for JavaScript: each call runs the
// libraries that the tools are drivers over (assemble for asm, check for
// asm-list, layout for asm-fmt, dis for asm-dis) on the texts it is handed,
// so the page shows exactly what the tools print, byte for byte.
//
//   const r = Module.check(source, table);
//   // { bytes, log, status,                          (asm's)
//   //   listing, messages, diagnostics, listStatus } (asm-list's)
//   const f = Module.format(source);           // { text, error, status }
//   const d = Module.disassemble(bytes, { name: "menu.bin", raw, strict, json });
//                                              // { text, messages, status }
//
// Every argument is passed; disassemble's options may be undefined. The
// source is shown as main.asm and the table as flags.csv.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <string_view>
#include <vector>

#include "assemble/assemble.h"
#include "check/check.h"
#include "check/report.h"
#include "dis/print.h"
#include "layout/format.h"
#include "support/writer.h"

namespace {

using emscripten::val;

// The names the tools would see. Messages that name a file (asm-list's
// diagnostics) show these, so they are short and plain.
constexpr std::string_view kSource = "main.asm";
constexpr std::string_view kTable = "flags.csv";
constexpr std::string_view kBytecode = "main.bin";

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

// A place as data: the file's name, and its line and column (from 1) when
// it has them, as asm-list's document gives them.
void place(val& object, check::In file, std::size_t offset, bool positioned,
           const check::Places& places) {
  const bool inTable = file == check::In::Table;
  object.set("path", text(inTable ? places.TablePath : places.SourcePath));
  check::Positions* positions = inTable ? places.Table : places.Source;
  if (!positioned || positions == nullptr) return;
  const check::LineColumn at = positions->At(offset);
  object.set("line", static_cast<double>(at.Line));
  object.set("column", static_cast<double>(at.Column));
}

// { path, severity, line, column, message, warning, notes: [{ path, line,
// column, message }] }, the fields of asm-list's document.
val diagnostic(const check::Diagnostic& d, const check::Places& places) {
  val object = val::object();
  place(object, d.File, d.Offset, d.Positioned, places);
  object.set("severity", d.Severity == check::Diagnostic::Level::Error ? "error" : "warning");
  object.set("message", text(d.Message));
  if (d.Name) object.set("warning", std::string(check::NameOf(*d.Name)));
  val notes = val::array();
  for (const check::Note& n : d.Notes) {
    val note = val::object();
    place(note, n.File, n.Offset, true, places);
    note.set("message", text(n.Message));
    notes.call<void>("push", note);
  }
  object.set("notes", notes);
  return object;
}

// asm and asm-list on one program: an empty table is no -f, as for the
// tools.
val checkProgram(const std::string& source, const std::string& table) {
  val result = val::object();
  {
    support::StringWriter bytes, log;
    // asm writes its progress lines and its messages to one stream, in order.
    const assemble::Table flags{
        table.empty() ? std::string_view() : kTable,
        table.empty() ? std::nullopt : std::optional<std::string_view>(table)};
    result.set("status", assemble::Run(source, flags, bytes, log));
    result.set("bytes", uint8Array(bytes.data));
    result.set("log", text(log.data));
  }
  support::StringWriter listing, messages;
  check::Checker checker;
  check::Output out(listing);
  check::TextReport report(out, messages, check::Style{}, true);
  if (!table.empty()) checker.UseTable(kTable, table);
  report.Begin(checker);
  val diagnostics = val::array();
  std::vector<check::Diagnostic> found;
  check::Positions positions(source);
  if (!checker.TableFailed()) {
    found = checker.Check(source, report.Rows(kSource, positions));
    const check::Places places = checker.PlacesOf(kSource, &positions);
    report.Diagnostics(found, places);
    for (const check::Diagnostic& d : found) diagnostics.call<void>("push", diagnostic(d, places));
  }
  report.End(checker);
  out.Flush();
  const check::Places places = checker.PlacesOf(kSource, &positions);
  for (const check::Diagnostic& d : checker.TableDiagnostics()) {
    diagnostics.call<void>("push", diagnostic(d, places));
  }
  result.set("listing", text(listing.data));
  result.set("messages", text(messages.data));
  result.set("diagnostics", diagnostics);
  result.set("listStatus", checker.Errors() > 0 ? 1 : 0);
  return result;
}

// asm-fmt on the source: the table plays no part in the layout.
val format(const std::string& source) {
  val result = val::object();
  support::Result<std::string> formatted = layout::Format(source);
  result.set("text", text(formatted ? *formatted : std::string()));
  result.set("error", text(formatted ? std::string()
                                     : check::FirstError(kSource, source, formatted.error())));
  result.set("status", formatted ? 0 : 1);
  return result;
}

// A switch of `options` (an object, or undefined for none) that is set.
bool option(const val& options, const char* name) {
  return options.isUndefined() || options.isNull() ? false : options[name].isTrue();
}

// The file name asm-dis is shown: options.name when it names a file of a
// folder (a browser gives a file's name without its folder), else main.bin.
std::string bytecodeName(const val& options) {
  if (options.isUndefined() || options.isNull()) return std::string(kBytecode);
  const val name = options["name"];
  if (!name.isString()) return std::string(kBytecode);
  std::string given = name.as<std::string>();
  const bool plain = !given.empty() && given.size() <= 255 && given != "." && given != ".." &&
                     given.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
  return plain ? given : std::string(kBytecode);
}

// asm-dis on `bytes`: the source as text (or the JSON document, with
// options.json), its notes and errors as messages, and its exit status.
val disassemble(const std::string& bytes, const val& options) {
  dis::Settings settings;
  settings.Raw = option(options, "raw");
  settings.Strict = option(options, "strict");
  support::StringWriter source, messages;
  const int status =
      dis::Print(bytecodeName(options), bytes, settings, option(options, "json"), source, messages);
  val result = val::object();
  result.set("text", text(source.data));
  result.set("messages", text(messages.data));
  result.set("status", status);
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(menuasm) {
  emscripten::function("check", &checkProgram);
  emscripten::function("format", &format);
  emscripten::function("disassemble", &disassemble);
}
