// The text form writes the listing as it is decoded, with the notes on the
// other stream as they come, then the error and the notes on the whole
// source; the JSON form holds it all in one document.
#include "dis/print.h"

#include <string>

#include "dis/json.h"
#include "dis/listing.h"
#include "lex/scanner.h"
#include "support/text.h"

namespace dis {
namespace {

// asm stops with an error at the millionth instruction line of a source.
constexpr std::size_t kMostLines = lex::MAX_INSTRUCTIONS - 1;

// The text listing, handed to standard output in large writes.
class textOut : public Sink {
 public:
  textOut(std::string_view bytes, support::OutputBuffer& out, support::OutputBuffer& notes,
          std::string_view name)
      : listing_(bytes, out.Buffer()), out_(out), notes_(notes), name_(name) {}
  void Line(const Reading& line, std::string_view text) override {
    listing_.Line(line, text);
    out_.MaybeFlush();
  }
  void BlockEntry(const MenuBlock& block, std::size_t index, const Entry& e) override {
    listing_.BlockEntry(block, index, e);
    out_.MaybeFlush();
  }
  void Note(const Ambiguity& note) override {
    // Those shown go out as they come; the rest are only counted.
    if (shown_ == kNotesShown) {
      ++more_;
      return;
    }
    ++shown_;
    std::string& text = notes_.Buffer();
    text.append(name_).push_back(':');
    support::AppendHexOffset(text, note.Offset);
    text.append(": note: ").append(AmbiguityText(note)).push_back('\n');
    notes_.MaybeFlush();
  }
  // "b.bin: note: ... and 3 more ambiguous cuttings", after the last note.
  void CountNotes(std::string& text) const {
    if (more_ == 0) return;
    text.append(name_).append(": note: ... and ");
    support::AppendUint(text, more_);
    text.append(more_ == 1 ? " more ambiguous cutting\n" : " more ambiguous cuttings\n");
  }

 private:
  TextListing listing_;
  support::OutputBuffer& out_;
  support::OutputBuffer& notes_;
  std::string_view name_;
  std::size_t shown_ = 0;
  std::size_t more_ = 0;
};

int finish(support::OutputBuffer& out, support::Writer& err, int status) {
  out.Flush();
  if (!out.Failed()) return status;
  (void)err.Write(support::Concat("asm-dis: error: ", out.Failed()->Message(), "\n"));
  return 1;
}

}  // namespace

int Print(std::string_view name, std::string_view bytes, const Settings& settings, bool json,
          support::Writer& out, support::Writer& err) {
  support::OutputBuffer output(out);
  if (json) {
    JsonListing document(name, bytes, output);
    const Outcome outcome = Disassemble(bytes, settings, document);
    document.Finish(outcome);
    return finish(output, err, outcome.Error ? 1 : 0);
  }
  support::OutputBuffer errors(err);
  textOut text(bytes, output, errors, name);
  const Outcome outcome = Disassemble(bytes, settings, text);
  const int status = finish(output, err, outcome.Error ? 1 : 0);
  std::string& notes = errors.Buffer();
  text.CountNotes(notes);
  if (outcome.Error) {
    notes.append(name).push_back(':');
    support::AppendHexOffset(notes, outcome.Error->Offset);
    notes.append(": error: ").append(Describe(*outcome.Error)).push_back('\n');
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

}  // namespace dis
