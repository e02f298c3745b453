// The playground's view of the toolchain, for JavaScript: each call runs the
// libraries that the tools are drivers over (assemble for asm, check for
// asm-list, layout for asm-fmt, dis for asm-dis) on the texts it is handed,
// so the page shows exactly what the tools print, byte for byte.
//
//   const r = Module.check(source, table);
//   // { bytes, log, status,                          (asm's)
//   //   listing, messages, diagnostics, listStatus,  (asm-list's)
//   //   rows, menus, moreMenus }                     (its rows, as data)
//
// rows is a Uint32Array of four numbers per listed row, in the listing's
// order: the source line (from 1), the byte offset, the number of bytes
// and the listing line where the row starts (from 0). menus holds the first
// kMenus menu blocks as the machine shows them: { line, close, entries:
// [{ line, choice, display, leads }], moreEntries }, with the line of the
// first entry and of the line that closed the batch.
//
//   Module.assemble(source, table, maxLines);  // asm's part alone, and
//   Module.list(source, table, maxLines);      // asm-list's: each text cut to
//   // its first maxLines lines, with its count of lines in logLines,
//   // listingLines, messagesLines, and the first maxLines diagnostics as
//   // data; for a page that runs them side by side.
//
// list and check also give asm-list's count of errors and of warnings.
//
//   const f = Module.format(source);           // { text, error, status }
//   const d = Module.disassemble(bytes, { name: "menu.bin", raw, strict, json });
//                                              // { text, messages, status }
//
// Every argument is passed; disassemble's options may be undefined. The
// source is shown as main.asm and the table as flags.csv.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assemble/assemble.h"
#include "check/check.h"
#include "check/display.h"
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
  static const val decoder = val::global("TextDecoder").new_();
  return decoder.call<val>("decode", uint8Array(bytes));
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

// The menus the preview shows at most, and the entries of each.
constexpr std::size_t kMenus = 100;
constexpr std::size_t kEntries = 100;

// The listing's rows on their way to it, kept as data: where each lands in
// the source, the bytecode and the listing; and the menus as the machine
// shows them. Each row is counted in the lines the listing gives it.
class Linked : public check::RowSink {
 public:
  // `max`: the listing's lines written at most, the rows after them only
  // counted; 0 for all.
  Linked(check::RowSink& listing, check::Positions& positions, std::size_t max)
      : listing_(listing), positions_(positions), max_(max) {}

  std::size_t Listed() const { return listed_; }

  void Take(const check::Row& row) override {
    // Past `max` lines, the rows are only counted.
    if (max_ == 0 || listed_ < max_) listing_.Take(row);
    const std::uint32_t line = static_cast<std::uint32_t>(positions_.At(row.SourceOffset).Line);
    rows.insert(rows.end(), {line, static_cast<std::uint32_t>(row.ByteOffset),
                             static_cast<std::uint32_t>(row.Bytes.size()), listed_});
    listed_ += static_cast<std::uint32_t>(check::TextRows::LinesOf(row));
    if (row.What == check::Row::Kind::MenuEntry) entry(row, line);
    if (row.What == check::Row::Kind::MenuBlock) close(line);
  }

  std::vector<std::uint32_t> rows;
  val menus = val::array();
  std::size_t moreMenus = 0;

 private:
  void entry(const check::Row& row, std::uint32_t line) {
    if (entries_ == 0) first_ = line;
    if (shown_ >= kMenus) {
      ++entries_;
      return;
    }
    if (entries_++ == 0) open_ = val::array();
    if (entries_ > kEntries) return;
    const check::MenuChoice c = check::ChoiceOf(row.Mnemonic, row.Operands);
    val e = val::object();
    e.set("line", line);
    e.set("choice", text(c.Choice));
    e.set("display", text(c.Display));
    e.set("leads", text(std::string(c.Leads).append(c.Target)));
    open_.call<void>("push", e);
  }
  void close(std::uint32_t line) {
    const std::size_t entries = std::exchange(entries_, 0);
    if (shown_ >= kMenus) {
      ++moreMenus;
      return;
    }
    ++shown_;
    val menu = val::object();
    menu.set("line", first_);
    menu.set("close", line);
    menu.set("entries", open_);
    menu.set("moreEntries", static_cast<double>(entries > kEntries ? entries - kEntries : 0));
    menus.call<void>("push", menu);
  }

  check::RowSink& listing_;
  check::Positions& positions_;
  std::size_t max_;
  std::uint32_t listed_ = 0;
  std::uint32_t first_ = 0;
  std::size_t entries_ = 0, shown_ = 0;
  val open_ = val::array();
};

val uint32Array(const std::vector<std::uint32_t>& numbers) {
  return val::global("Uint32Array")
      .new_(emscripten::typed_memory_view(numbers.size(), numbers.data()));
}

// The first `max` lines of `text` as text, and how many lines it has in
// all (a last line without its line feed counted).
void headInto(val& result, const char* name, std::string_view text, std::size_t max) {
  std::size_t at = 0, shown = 0;
  while (shown < max && at < text.size()) {
    const std::size_t end = text.find('\n', at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    ++shown;
  }
  std::size_t lines =
      shown + static_cast<std::size_t>(std::count(text.begin() + at, text.end(), '\n'));
  if (at < text.size() && text.back() != '\n') ++lines;
  result.set(name,
             val::global("TextDecoder").new_().call<val>("decode", uint8Array(text.substr(0, at))));
  result.set(std::string(name) + "Lines", static_cast<double>(lines));
}

// asm on one program, into `result`: an empty table is no -f, as for the
// tool.
// `max`: for a text that is cut to its first `max` lines, with its count of
// lines beside it; 0 for the whole texts.
void assembleInto(val& result, const std::string& source, const std::string& table,
                  std::size_t max = 0) {
  support::StringWriter bytes, log;
  // asm writes its progress lines and its messages to one stream, in order.
  const assemble::Table flags{
      table.empty() ? std::string_view() : kTable,
      table.empty() ? std::nullopt : std::optional<std::string_view>(table)};
  result.set("status", assemble::Run(source, flags, bytes, log));
  result.set("bytes", uint8Array(bytes.data));
  if (max == 0)
    result.set("log", text(log.data));
  else
    headInto(result, "log", log.data, max);
}

// asm-list on one program, into `result`, likewise.
void listInto(val& result, const std::string& source, const std::string& table,
              std::size_t max = 0) {
  support::StringWriter listing, messages;
  check::Checker checker;
  check::Output out(listing);
  check::TextReport report(out, messages, check::Style{}, true);
  if (!table.empty()) checker.UseTable(kTable, table);
  report.Begin(checker);
  // With `max`, the first `max` diagnostics as data; the rest are counted.
  val diagnostics = val::array();
  std::size_t kept = 0;
  auto keep = [&](const check::Diagnostic& d, const check::Places& places) {
    if (max == 0 || kept++ < max) diagnostics.call<void>("push", diagnostic(d, places));
  };
  std::vector<check::Diagnostic> found;
  check::Positions positions(source);
  Linked linked(report.Rows(kSource, positions), positions, max);
  if (!checker.TableFailed()) {
    found = checker.Check(source, linked);
    const check::Places places = checker.PlacesOf(kSource, &positions);
    report.Diagnostics(found, places);
    for (const check::Diagnostic& d : found) keep(d, places);
  }
  report.End(checker);
  out.Flush();
  const check::Places places = checker.PlacesOf(kSource, &positions);
  for (const check::Diagnostic& d : checker.TableDiagnostics()) keep(d, places);
  if (max == 0) {
    result.set("listing", text(listing.data));
    result.set("messages", text(messages.data));
  } else {
    headInto(result, "listing", listing.data, max);
    result.set("listingLines", static_cast<double>(linked.Listed()));
    headInto(result, "messages", messages.data, max);
  }
  result.set("diagnostics", diagnostics);
  result.set("listStatus", checker.Errors() > 0 ? 1 : 0);
  result.set("errors", static_cast<double>(checker.Errors()));
  result.set("warnings", static_cast<double>(checker.Warnings()));
  result.set("rows", uint32Array(linked.rows));
  result.set("menus", linked.menus);
  result.set("moreMenus", static_cast<double>(linked.moreMenus));
}

// asm and asm-list on one program; or either alone, for a page that runs
// them side by side.
val checkProgram(const std::string& source, const std::string& table) {
  val result = val::object();
  assembleInto(result, source, table);
  listInto(result, source, table);
  return result;
}

val assembleProgram(const std::string& source, const std::string& table, double maxLines) {
  val result = val::object();
  assembleInto(result, source, table, static_cast<std::size_t>(std::max(maxLines, 1.0)));
  return result;
}

val listProgram(const std::string& source, const std::string& table, double maxLines) {
  val result = val::object();
  listInto(result, source, table, static_cast<std::size_t>(std::max(maxLines, 1.0)));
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
  emscripten::function("assemble", &assembleProgram);
  emscripten::function("list", &listProgram);
  emscripten::function("format", &format);
  emscripten::function("disassemble", &disassemble);
}
