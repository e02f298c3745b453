// The driver: options, reading the bytecode, and the rendering of the
// decoding as text (source on standard output, notes and errors on standard
// error) or as one JSON document.
#include "driver.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dis/disassemble.h"
#include "dis/listing.h"
#include "dis/names.h"
#include "json.h"
#include "lex/scanner.h"
#include "support/file.h"
#include "support/options.h"
#include "support/text.h"

namespace asmdis {
namespace {

constexpr std::string_view kUsage =
    "usage: asm-dis [-f TABLE] [--raw] [--no-offsets] [--strict] [--json] FILE.bin\n"
    "\n"
    "Prints a menu source that asm assembles to exactly the bytes of FILE.bin\n"
    "(- for standard input), one line per instruction or menu entry, each with\n"
    "its offset and bytes in a comment.\n"
    "\n"
    "  -f TABLE      print flags by their names in the flag table TABLE, for asm -f\n"
    "  --raw         print the instructions of a menu block, not its entries\n"
    "  --no-offsets  print no comments of offsets and bytes (for diffs)\n"
    "  --strict      fail where the bytes can be cut into instructions in two ways\n"
    "  --json        print the decoding as one JSON document\n"
    "  -h, --help    print this summary\n";

// asm stops with an error at the millionth instruction line of a source.
constexpr std::size_t kMostLines = lex::MAX_INSTRUCTIONS - 1;

support::Options options() {
  support::Options o;
  o.AddString("f", "print flags by their names in the flag table TABLE, for asm -f");
  o.AddBool("raw", "print the instructions of a menu block, not its entries");
  o.AddBool("no-offsets", "print no comments of offsets and bytes (for diffs)");
  o.AddBool("strict", "fail where the bytes can be cut into instructions in two ways");
  o.AddBool("json", "print the decoding as one JSON document");
  return o;
}

// The text listing, handed to standard output in large writes.
class textOut : public dis::Sink {
 public:
  textOut(std::string_view bytes, const dis::Settings& settings, support::OutputBuffer& out,
          support::OutputBuffer& notes, std::string_view name)
      : listing_(bytes, out.Buffer(), settings.Offsets),
        out_(out),
        notes_(notes),
        name_(name),
        flags_(settings.Flags) {}
  void Line(const dis::Reading& line, std::string_view text) override {
    listing_.Line(line, text);
    out_.MaybeFlush();
    if (flags_ == nullptr) return;
    if (const std::optional<std::uint32_t> flag = dis::FlagOf(line)) {
      if (flags_->Of(*flag).size() > 1) shared_.try_emplace(*flag, line.Offset);
    }
  }
  // Says once for each flag printed as a number for having several names
  // where it was first met.
  void NoteShared(std::string_view table) {
    std::vector<std::pair<std::size_t, std::uint32_t>> firsts;
    for (const auto& [flag, offset] : shared_) firsts.emplace_back(offset, flag);
    std::sort(firsts.begin(), firsts.end());
    std::string& text = notes_.Buffer();
    for (const auto& [offset, flag] : firsts) {
      const std::span<const std::string> names = flags_->Of(flag);
      text.append(name_).push_back(':');
      support::AppendHexOffset(text, offset);
      text.append(": note: flag ");
      support::AppendUint(text, flag);
      text.append(" is printed as a number: ");
      for (std::size_t i = 0; i < names.size() && i < 3; ++i) {
        text.append(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ").append(names[i]);
      }
      if (names.size() > 3) {
        text.append(" and ");
        support::AppendUint(text, names.size() - 3);
        text.append(" more");
      }
      text.append(" in ").append(table).append(" have its value\n");
      notes_.MaybeFlush();
    }
  }
  void Block(const dis::MenuBlock& block) override {
    listing_.Block(block);
    out_.MaybeFlush();
  }
  void Note(const dis::Ambiguity& note) override {
    // Bytes may hold a note every few bytes: they go out as they come.
    std::string& text = notes_.Buffer();
    text.append(name_).push_back(':');
    support::AppendHexOffset(text, note.Offset);
    text.append(": note: ").append(dis::AmbiguityText(note)).push_back('\n');
    notes_.MaybeFlush();
  }

 private:
  dis::TextListing listing_;
  support::OutputBuffer& out_;
  support::OutputBuffer& notes_;
  std::string_view name_;
  const dis::FlagNames* flags_;
  std::map<std::uint32_t, std::size_t> shared_;  // flag to where it was first met
};

int finish(support::OutputBuffer& out, support::Writer& err, int status) {
  out.Flush();
  if (!out.Failed()) return status;
  (void)err.Write(support::Concat("asm-dis: error: ", out.Failed()->Message(), "\n"));
  return 1;
}

}  // namespace

int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err) {
  const support::Options o = options();
  support::Result<support::ParsedOptions> parsed = o.Parse(args.empty() ? args : args.subspan(1));
  std::string problem;
  if (!parsed) {
    problem = parsed.error().Message();
  } else if (!parsed->Help && parsed->Positional.size() != 1) {
    problem =
        parsed->Positional.empty() ? "no bytecode file named" : "more than one bytecode file named";
  }
  if (!problem.empty()) {
    (void)err.Write(support::Concat("asm-dis: error: ", problem, "\n", kUsage));
    return 2;
  }
  if (parsed->Help) {
    (void)out.Write(kUsage);
    return 0;
  }
  const std::string_view path = parsed->Positional[0];
  const bool stdinPath = path == "-";
  const std::string_view name = stdinPath ? "<stdin>" : path;
  support::Result<std::string> read = support::ReadFile(stdinPath ? "/dev/stdin" : path);
  if (!read) {
    (void)err.Write(support::Concat("asm-dis: error: ", read.error().Message(), "\n"));
    return 1;
  }
  const std::string& bytes = *read;
  dis::Settings settings;
  settings.Raw = parsed->Value("raw") == "true";
  settings.Strict = parsed->Value("strict") == "true";
  settings.Offsets = parsed->Value("no-offsets") != "true";
  std::optional<dis::FlagNames> names;
  if (const std::string_view table = parsed->Value("f"); !table.empty()) {
    support::Result<dis::FlagNames> loaded = dis::FlagNames::Load(table);
    if (!loaded) {
      (void)err.Write(support::Concat("asm-dis: error: ", loaded.error().Message(), "\n"));
      return 1;
    }
    names = std::move(*loaded);
    settings.Flags = &*names;
  }

  support::OutputBuffer output(out);
  if (parsed->Value("json") == "true") {
    JsonListing json(name, bytes, output);
    const dis::Outcome outcome = dis::Disassemble(bytes, settings, json);
    json.Finish(outcome);
    return finish(output, err, outcome.Error ? 1 : 0);
  }
  support::OutputBuffer errors(err);
  textOut text(bytes, settings, output, errors, name);
  const dis::Outcome outcome = dis::Disassemble(bytes, settings, text);
  text.NoteShared(parsed->Value("f"));
  const int status = finish(output, err, outcome.Error ? 1 : 0);
  std::string& notes = errors.Buffer();
  if (outcome.Error && outcome.Error->Why == dis::Stop::Source) {
    notes.append(name).append(": error: ").append(dis::Describe(*outcome.Error)).push_back('\n');
  } else if (outcome.Error) {
    notes.append(name).push_back(':');
    support::AppendHexOffset(notes, outcome.Error->Offset);
    notes.append(": error: ").append(dis::Describe(*outcome.Error)).push_back('\n');
    notes.append(name).append(": note: the source printed is partial: it writes the first ");
    support::AppendUint(notes, outcome.Decoded);
    notes.append(" of ");
    support::AppendUint(notes, bytes.size());
    notes.append(" bytes\n");
  }
  if (outcome.Lines > kMostLines) {
    notes.append(name).append(": note: the source has ");
    support::AppendUint(notes, outcome.Lines);
    notes.append(" lines, more than the ");
    support::AppendUint(notes, kMostLines);
    notes.append(" that asm reads in one source\n");
  }
  errors.Flush();
  return status;
}

}  // namespace asmdis
