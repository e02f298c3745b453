// The text form writes the listing as it is decoded, with the notes on the
// other stream as they come, then the error and the notes on the whole
// source; the JSON form holds it all in one document.
#include "dis/print.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "dis/json.h"
#include "dis/listing.h"
#include "dis/names.h"
#include "lex/scanner.h"
#include "support/text.h"

namespace dis {
namespace {

// asm stops with an error at the millionth instruction line of a source.
constexpr std::size_t kMostLines = lex::MAX_INSTRUCTIONS - 1;

// The text listing, handed to standard output in large writes.
class textOut : public Sink {
 public:
  textOut(std::string_view bytes, const Settings& settings, support::OutputBuffer& out,
          support::OutputBuffer& notes, std::string_view name)
      : listing_(bytes, out.Buffer(), settings.Offsets),
        out_(out),
        notes_(notes),
        name_(name),
        flags_(settings.Flags) {}
  void Line(const Reading& line, std::string_view text) override {
    listing_.Line(line, text);
    out_.MaybeFlush();
    if (flags_ == nullptr) return;
    if (const std::optional<std::uint32_t> flag = FlagOf(line)) {
      if (flags_->Of(*flag).size() > 1 && shared_.insert(*flag).second) noteShared(*flag, line);
    } else if (UnreadWithFlags(line) && shows(unreadShown_, unreadMore_)) {
      std::string& note = startNote(line.Offset);
      note.append("'").append(text).append("' does not go through asm -f, where ");
      note.append(line.Opcode == vm::CATCH ? "CATCH takes a symbol, a flag and a value"
                                           : "CROAK takes a flag and a value");
      note.push_back('\n');
      notes_.MaybeFlush();
    }
  }
  void BlockEntry(const MenuBlock& block, std::size_t index, const Entry& e) override {
    listing_.BlockEntry(block, index, e);
    out_.MaybeFlush();
  }
  void Note(const Ambiguity& note) override {
    if (!shows(shown_, more_)) return;
    startNote(note.Offset).append(AmbiguityText(note)).push_back('\n');
    notes_.MaybeFlush();
  }
  // "b.bin: note: ... and 3 more ambiguous cuttings", after the last note.
  // And "b.bin: note: ... and 2 more lines that do not go through asm -f".
  void CountNotes(std::string& text) const {
    if (more_ != 0) {
      text.append(name_).append(": note: ... and ");
      support::AppendUint(text, more_);
      text.append(more_ == 1 ? " more ambiguous cutting\n" : " more ambiguous cuttings\n");
    }
    if (unreadMore_ != 0) {
      text.append(name_).append(": note: ... and ");
      support::AppendUint(text, unreadMore_);
      text.append(unreadMore_ == 1 ? " more line that does not go through asm -f\n"
                                   : " more lines that do not go through asm -f\n");
    }
  }

 private:
  // Notes of a kind go out as they come, the first kNotesShown of them; the
  // rest are only counted in `more`.
  static bool shows(std::size_t& shown, std::size_t& more) {
    if (shown == kNotesShown) {
      ++more;
      return false;
    }
    ++shown;
    return true;
  }
  // "b.bin:0x0012: note: " in the notes' buffer.
  std::string& startNote(std::size_t offset) {
    std::string& text = notes_.Buffer();
    text.append(name_).push_back(':');
    support::AppendHexOffset(text, offset);
    return text.append(": note: ");
  }

  // The note on a flag printed as a number because several names have it,
  // where it is first met.
  void noteShared(std::uint32_t flag, const Reading& line) {
    const std::span<const std::string> names = flags_->Of(flag);
    std::string& text = startNote(line.Offset);
    text.append("flag ");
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
    text.append(" in ").append(flags_->Name()).append(" have its value\n");
    notes_.MaybeFlush();
  }

  TextListing listing_;
  support::OutputBuffer& out_;
  support::OutputBuffer& notes_;
  std::string_view name_;
  const FlagNames* flags_;
  std::unordered_set<std::uint32_t> shared_;  // flags noted for their names
  std::size_t shown_ = 0;
  std::size_t more_ = 0;
  std::size_t unreadShown_ = 0;
  std::size_t unreadMore_ = 0;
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
  textOut text(bytes, settings, output, errors, name);
  const Outcome outcome = Disassemble(bytes, settings, text);
  const int status = finish(output, err, outcome.Error ? 1 : 0);
  std::string& notes = errors.Buffer();
  text.CountNotes(notes);
  if (outcome.Error && outcome.Error->Why == Stop::Source) {
    notes.append(name).append(": error: ").append(Describe(*outcome.Error)).push_back('\n');
  } else if (outcome.Error) {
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
