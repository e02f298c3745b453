// The driver: options, reading the bytecode, and the rendering of the
// decoding as text (source on standard output, notes and errors on standard
// error) or as one JSON document.
#include "driver.h"

#include <string>
#include <vector>

#include "dis/disassemble.h"
#include "dis/listing.h"
#include "json.h"
#include "lex/scanner.h"
#include "support/file.h"
#include "support/options.h"
#include "support/text.h"

namespace asmdis {
namespace {

// asm stops with an error at the millionth instruction line of a source.
constexpr std::size_t kMostLines = lex::MAX_INSTRUCTIONS - 1;

// The text listing, handed to standard output in large writes.
class textOut : public dis::Sink {
 public:
  textOut(std::string_view bytes, support::OutputBuffer& out, support::OutputBuffer& notes,
          std::string_view name)
      : listing_(bytes, out.Buffer()), out_(out), notes_(notes), name_(name) {}
  void Line(const dis::Reading& line, std::string_view text) override {
    listing_.Line(line, text);
    out_.MaybeFlush();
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
};

int finish(support::OutputBuffer& out, support::Writer& err, int status) {
  out.Flush();
  if (!out.Failed()) return status;
  (void)err.Write(support::Concat("asm-dis: error: ", out.Failed()->Message(), "\n"));
  return 1;
}

}  // namespace

support::CommandLine CommandLine() {
  support::CommandLine line(
      "asm-dis", MENUASM_VERSION, "[OPTION]... FILE.bin",
      "Prints a menu source that asm assembles to exactly the bytes of FILE.bin\n"
      "(- for standard input), one line per instruction or menu entry, each with\n"
      "its offset and bytes in a comment.\n");
  line.AddSwitch("raw", "print the instructions of a menu block, not its entries");
  line.AddSwitch("strict", "fail where the bytes can be cut into instructions in two ways");
  line.AddSwitch("json", "print the decoding as one JSON document");
  return line;
}

int Run(std::span<const std::string_view> args, support::Writer& out, support::Writer& err) {
  const support::CommandLine line = CommandLine();
  const support::Reading reading = line.Read(args.empty() ? args : args.subspan(1));
  if (reading.Exit) {
    (void)(*reading.Exit == 0 ? out : err).Write(reading.Text);
    return *reading.Exit;
  }
  const support::ParsedOptions* parsed = &reading.Options;
  if (parsed->Positional.size() != 1) {
    (void)err.Write(line.Fault(parsed->Positional.empty()
                                   ? "no bytecode file named"
                                   : support::Concat("one bytecode file at a time; '",
                                                     parsed->Positional[1], "' is a second one")));
    return 2;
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

  support::OutputBuffer output(out);
  if (parsed->Value("json") == "true") {
    JsonListing json(name, bytes, output);
    const dis::Outcome outcome = dis::Disassemble(bytes, settings, json);
    json.Finish(outcome);
    return finish(output, err, outcome.Error ? 1 : 0);
  }
  support::OutputBuffer errors(err);
  textOut text(bytes, output, errors, name);
  const dis::Outcome outcome = dis::Disassemble(bytes, settings, text);
  const int status = finish(output, err, outcome.Error ? 1 : 0);
  std::string& notes = errors.Buffer();
  if (outcome.Error) {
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
