// The driver: options, then for each source its reading, listing and
// diagnostics, rendered as text or as one JSON document. A source that
// cannot be read is reported and the run goes on with the next one.
#include "driver.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "asm/pre/processor.h"
#include "json.h"
#include "lister.h"
#include "positions.h"
#include "reader.h"
#include "support/file.h"
#include "support/progress.h"
#include "support/text.h"

namespace asmlist {
namespace {

constexpr std::string_view kUsage =
    "usage: asm-list [-f TABLE] [--json] [--werror] SOURCE...\n"
    "\n"
    "Lists each assembly SOURCE: every instruction with its position, byte offset,\n"
    "bytes and text form, and every error and warning, without stopping at the first.\n"
    "\n"
    "  -f TABLE    translate the flag names of CATCH and CROAK lines with TABLE first\n"
    "  --json      print the listing and the diagnostics as one JSON document\n"
    "  --werror    count warnings as errors\n"
    "  -h, --help  print this summary\n";

// The library's progress lines are asm's; the listing says it all.
class discardWriter : public support::Writer {
 public:
  support::Result<std::size_t> Write(std::string_view bytes) override { return bytes.size(); }
};

struct settings {
  std::string_view table;
  bool json = false;
  bool werror = false;
  bool help = false;
  std::vector<std::string_view> sources;
};

support::Result<settings> parseArgs(std::span<const std::string_view> args) {
  settings s;
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!options || arg.size() < 2 || arg[0] != '-') {
      s.sources.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    const std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
    if (name == "h" || name == "help") {
      s.help = true;
    } else if (name == "json") {
      s.json = true;
    } else if (name == "werror") {
      s.werror = true;
    } else if (name == "f") {
      if (i + 1 == args.size()) return support::Error("option '-f' needs a value");
      s.table = args[++i];
    } else if (name.substr(0, 2) == "f=") {
      s.table = name.substr(2);
    } else {
      return support::Error(support::Concat("unknown option '", arg, "'"));
    }
  }
  if (!s.help && s.sources.empty()) return support::Error("no source named");
  return s;
}

// A file that could not be opened or read, said of the file itself.
std::string fileProblem(const support::Error& error) {
  switch (error.Kind()) {
    case support::ErrorKind::OpenFailed:
      return support::Concat("cannot open file: ", error.Fields().Detail);
    case support::ErrorKind::ReadFailed:
      return support::Concat("cannot read file: ", error.Fields().Detail);
    default:
      return error.Message();
  }
}

// Standard output in large writes; the first failure is kept for the end.
class output {
 public:
  explicit output(support::Writer& to) : to_(to) {}
  std::string& buffer() { return data_; }
  void maybeFlush() {
    if (data_.size() >= kFlushAt) flush();
  }
  void flush() {
    if (!data_.empty() && !failed_) {
      support::Result<std::size_t> wrote = to_.Write(data_);
      if (!wrote) failed_ = std::move(wrote).error();
    }
    data_.clear();
  }
  const std::optional<support::Error>& failed() const { return failed_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  support::Writer& to_;
  std::string data_;
  std::optional<support::Error> failed_;
};

void appendHex(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(' ');
    const auto b = static_cast<unsigned char>(bytes[i]);
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xf]);
  }
}

void appendOffset(std::string& out, std::size_t offset) {
  static constexpr char kHex[] = "0123456789abcdef";
  char digits[16];
  int n = 0;
  do {
    digits[n++] = kHex[offset & 0xf];
    offset >>= 4;
  } while (offset != 0);
  out.append("0x");
  for (int pad = n; pad < 4; ++pad) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

void pad(std::string& out, std::size_t from, std::size_t width) {
  if (out.size() - from < width) out.append(width - (out.size() - from), ' ');
}

std::string_view kindName(Row::Kind kind) {
  switch (kind) {
    case Row::Kind::Instruction:
      return "instruction";
    case Row::Kind::MenuEntry:
      return "menu-entry";
    case Row::Kind::MenuBlock:
      return "menu-block";
  }
  return "instruction";
}

// One aligned line per row: PATH:LINE:COL  OFFSET  BYTES  TEXT.
class textRows : public RowSink {
 public:
  textRows(output& out, std::string_view path, Positions& positions)
      : out_(out), path_(path), positions_(positions) {
    locationWidth_ = path.size() + 2 + support::UintText(positions.LineCount()).size() + 3;
  }
  void Take(const Row& row) override {
    std::string& out = out_.buffer();
    const std::size_t start = out.size();
    const LineColumn at = positions_.At(row.SourceOffset);
    out.append(path_).push_back(':');
    support::AppendUint(out, at.Line);
    out.push_back(':');
    support::AppendUint(out, at.Column);
    pad(out, start, locationWidth_);
    out.append("  ");
    appendOffset(out, row.ByteOffset);
    out.append("  ");
    const std::size_t bytesAt = out.size();
    appendHex(out, row.Bytes);
    pad(out, bytesAt, kBytesWidth);
    out.append("  ").append(row.Text);
    if (row.Translated) {
      out.append("  (flag ").append(row.Translated->Name).append(" = ");
      out.append(row.Translated->Value).push_back(')');
    }
    out.push_back('\n');
    out_.maybeFlush();
  }

 private:
  static constexpr std::size_t kBytesWidth = 3 * 12 - 1;
  output& out_;
  std::string_view path_;
  Positions& positions_;
  std::size_t locationWidth_;
};

class jsonRows : public RowSink {
 public:
  jsonRows(output& out, Positions& positions) : out_(out), positions_(positions) {}
  void Take(const Row& row) override {
    std::string& out = out_.buffer();
    out.append(first_ ? "\n    {" : ",\n    {");
    first_ = false;
    const LineColumn at = positions_.At(row.SourceOffset);
    out.append("\"line\": ");
    support::AppendUint(out, at.Line);
    out.append(", \"column\": ");
    support::AppendUint(out, at.Column);
    out.append(", \"offset\": ");
    support::AppendUint(out, row.ByteOffset);
    out.append(", \"kind\": \"").append(kindName(row.What)).append("\", \"bytes\": \"");
    appendHex(out, row.Bytes);
    out.append("\", \"text\": ");
    AppendJsonString(out, row.Text);
    if (row.Translated) {
      out.append(", \"flag\": {\"name\": ");
      AppendJsonString(out, row.Translated->Name);
      out.append(", \"value\": ");
      AppendJsonString(out, row.Translated->Value);
      out.push_back('}');
    }
    out.push_back('}');
    out_.maybeFlush();
  }
  bool empty() const { return first_; }

 private:
  output& out_;
  Positions& positions_;
  bool first_ = true;
};

std::string_view levelName(Diagnostic::Level level) {
  return level == Diagnostic::Level::Error ? "error" : "warning";
}

void textDiagnostic(std::string& out, std::string_view path, const Diagnostic& d,
                    Positions* positions) {
  out.append(path);
  if (d.Positioned && positions != nullptr) {
    const LineColumn at = positions->At(d.Offset);
    out.push_back(':');
    support::AppendUint(out, at.Line);
    out.push_back(':');
    support::AppendUint(out, at.Column);
  }
  out.append(": ").append(levelName(d.Severity)).append(": ").append(d.Message).push_back('\n');
  if (d.Positioned && positions != nullptr) out.append(positions->Excerpt(d.Offset));
}

// `path` names the file when the diagnostic stands outside the sources.
void jsonDiagnostic(std::string& out, const Diagnostic& d, Positions* positions, bool first,
                    std::string_view path = {}) {
  out.append(first ? "\n    {" : ",\n    {");
  if (!path.empty()) {
    out.append("\"path\": ");
    AppendJsonString(out, path);
    out.append(", ");
  }
  out.append("\"severity\": \"").append(levelName(d.Severity)).append("\"");
  if (d.Positioned && positions != nullptr) {
    const LineColumn at = positions->At(d.Offset);
    out.append(", \"line\": ");
    support::AppendUint(out, at.Line);
    out.append(", \"column\": ");
    support::AppendUint(out, at.Column);
  }
  out.append(", \"message\": ");
  AppendJsonString(out, d.Message);
  out.push_back('}');
}

class run {
 public:
  run(const settings& s, support::Writer& out, support::Writer& err)
      : settings_(s), out_(out), err_(err) {}

  int all() {
    std::optional<assembler::pre::processor> table;
    if (!settings_.table.empty()) {
      support::Result<assembler::pre::processor> loaded =
          assembler::pre::processor::newProcessor(settings_.table);
      if (!loaded) return tableFailed(loaded.error());
      table.emplace(std::move(*loaded));
    }
    if (settings_.json) out_.buffer().append("{\"sources\": [");
    for (std::size_t i = 0; i < settings_.sources.size(); ++i) {
      source(settings_.sources[i], table ? &*table : nullptr, i == 0);
    }
    if (settings_.json) {
      std::string& out = out_.buffer();
      out.append(settings_.sources.empty() ? "]" : "\n]");
      out.append(", \"errors\": ");
      support::AppendUint(out, errors_);
      out.append(", \"warnings\": ");
      support::AppendUint(out, warnings_);
      out.append("}\n");
    }
    return finish(errors_ > 0 ? 1 : 0);
  }

 private:
  void report(std::string_view text) { (void)err_.Write(text); }

  // Writes out what is left; an output that failed on the way fails the run.
  int finish(int status) {
    out_.flush();
    if (out_.failed()) {
      report(support::Concat("asm-list: error: ", out_.failed()->Message(), "\n"));
      return 1;
    }
    return status;
  }

  int tableFailed(const support::Error& error) {
    Diagnostic d{Diagnostic::Level::Error, 0, false, fileProblem(error)};
    std::string text;
    if (settings_.json) {
      text.append("{\"sources\": [], \"diagnostics\": [");
      // This diagnostic is about the table, not about a source: it names it.
      jsonDiagnostic(text, d, nullptr, true, settings_.table);
      text.append("\n], \"errors\": 1, \"warnings\": 0}\n");
      out_.buffer().append(text);
      return finish(1);
    }
    textDiagnostic(text, settings_.table, d, nullptr);
    report(text);
    return 1;
  }

  void source(std::string_view path, const assembler::pre::processor* table, bool first) {
    std::vector<Diagnostic> diagnostics;
    std::string text;
    support::Result<std::string> read = support::ReadFile(path);
    if (read) text = std::move(*read);
    Positions positions(text);
    if (settings_.json) {
      std::string& out = out_.buffer();
      out.append(first ? "\n  {\"path\": " : ",\n  {\"path\": ");
      AppendJsonString(out, path);
      out.append(", \"instructions\": [");
    }
    textRows asText(out_, path, positions);
    jsonRows asJson(out_, positions);
    RowSink& rows = settings_.json ? static_cast<RowSink&>(asJson) : asText;
    if (!read) {
      diagnostics.push_back({Diagnostic::Level::Error, 0, false, fileProblem(read.error())});
    } else {
      Lister lister(rows, diagnostics, table != nullptr);
      ReadSource(text, table, lister);
      lister.Finish(text.size());
    }
    std::stable_sort(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.Offset < b.Offset; });
    for (Diagnostic& d : diagnostics) {
      if (settings_.werror) d.Severity = Diagnostic::Level::Error;
      ++(d.Severity == Diagnostic::Level::Error ? errors_ : warnings_);
    }
    Positions* where = read ? &positions : nullptr;
    if (settings_.json) {
      std::string& out = out_.buffer();
      out.append(asJson.empty() ? "]" : "\n  ]");
      out.append(", \"diagnostics\": [");
      for (std::size_t i = 0; i < diagnostics.size(); ++i) {
        jsonDiagnostic(out, diagnostics[i], where, i == 0);
        out_.maybeFlush();
      }
      out.append(diagnostics.empty() ? "]}" : "\n  ]}");
      return;
    }
    out_.flush();
    std::string err;
    for (const Diagnostic& d : diagnostics) {
      textDiagnostic(err, path, d, where);
      if (err.size() >= (1 << 16)) {
        report(err);
        err.clear();
      }
    }
    if (!err.empty()) report(err);
  }

  const settings& settings_;
  output out_;
  support::Writer& err_;
  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
};

}  // namespace

int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err) {
  static discardWriter discard;
  support::Progress().SetWriter(&discard);
  support::Result<settings> parsed = parseArgs(args.empty() ? args : args.subspan(1));
  if (!parsed) {
    (void)err.Write(support::Concat("asm-list: error: ", parsed.error().Message(), "\n", kUsage));
    return 2;
  }
  if (parsed->help) {
    (void)out.Write(kUsage);
    return 0;
  }
  return run(*parsed, out, err).all();
}

}  // namespace asmlist
