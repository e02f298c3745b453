// Rewriting a source line by line into one output text as it is read. A
// CATCH or CROAK line too short to hold its flag and the operand after it
// is refused at its mnemonic rather than handed on with a word missing.
#include "asm/pre/processor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "lex/errors.h"
#include "support/numbers.h"
#include "support/text.h"

namespace assembler::pre {
namespace {

// The operand a CATCH or CROAK line lacks, or nothing when it has all it
// needs: CATCH SYMBOL FLAG VALUE, CROAK FLAG VALUE.
std::string_view missingOperands(const instruction& line) {
  const arg& operands = *line.OpArg;
  if (line.OpCode == "CATCH") {
    if (!operands.Two) return "a flag and a value after its symbol";
    if (!operands.Three) return "a value after its flag";
    return {};
  }
  if (line.OpCode == "CROAK" && !operands.Two) return "a value after its flag";
  return {};
}

// The translations made, for their progress lines once the whole source has
// been read: each as the place of its record in the table, which holds both
// the name and the value, as a base-128 number. About three bytes a
// translation, where two views took 32: a quarter of a million translations
// would otherwise hold 8 MB, and twice that while their vector grows. Being
// the table's, the texts stay when the source is rewritten in place.
class translationList {
 public:
  void Add(std::size_t entry) {
    while (entry >= 0x80) {
      bytes_.push_back(static_cast<char>(0x80 | (entry & 0x7f)));
      entry >>= 7;
    }
    bytes_.push_back(static_cast<char>(entry));
  }

  // Calls `f` with each entry, in order.
  template <typename F>
  void ForEach(F&& f) const {
    std::size_t entry = 0;
    int shift = 0;
    for (char c : bytes_) {
      const auto b = static_cast<std::uint8_t>(c);
      entry |= static_cast<std::size_t>(b & 0x7f) << shift;
      shift += 7;
      if (b >= 0x80) continue;
      f(entry);
      entry = 0;
      shift = 0;
    }
  }

 private:
  std::string bytes_;
};

}  // namespace

bool TranslatesName(std::string_view name) {
  if (name.empty() || support::ParseInt64(name)) return false;
  PreScanner scanner(PREPROCESSOR_SOURCE, name);
  const lex::Lexeme word = scanner.Scan();
  return word.Text.size() == name.size() &&
         (word.Kind == pretoken::Sym || word.Kind == pretoken::NumFirst);
}

std::optional<std::uint32_t> TranslatedNumber(std::string_view value) {
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  support::Result<std::uint64_t> read = support::ParseUnsigned(value, 0xffffffffu);
  if (!read) return std::nullopt;
  return static_cast<std::uint32_t>(*read);
}

support::Result<processor> processor::newProcessor(std::string_view path,
                                                   assembler::LoadNotes* notes) {
  assembler::FlagParser flags = assembler::NewFlagParser();
  support::Result<std::int64_t> loaded = flags.Load(path, notes);
  if (!loaded) return std::move(loaded).error();
  return processor(std::move(flags));
}

support::Result<processor> processor::fromText(std::string_view path, std::string_view text,
                                               assembler::LoadNotes* notes) {
  assembler::FlagParser flags = assembler::NewFlagParser();
  support::Result<std::int64_t> loaded = flags.LoadText(path, text, notes);
  if (!loaded) return std::move(loaded).error();
  return processor(std::move(flags));
}

// Rewrites each line handed to it onto the end of the output text, a line
// at a time in place, its room made once. The output is a text of its own,
// or the source's own buffer: a line is written over the lines before it
// and its own bytes, each word moved no further than where it stands, which
// holds for nearly every line as blanks and comments go; the first line
// that would move a word on past its place moves the output into a text of
// its own. The first error of a rewriting ends the rewriting but not the
// reading: a syntax error later in the source still wins over it, and so
// the progress lines of translations wait for the end of the source too.
class processor::rewriter : public lineSink {
 public:
  // `out` is the output, empty, or with `inPlace` the text that `source` views.
  rewriter(const processor& owner, std::string_view source, std::string& out,
           support::ProgressLog* log, bool inPlace)
      : owner_(owner), source_(source), out_(&out), log_(log), inPlace_(inPlace) {}

  support::Status Take(const instruction& line, const lex::LineMark& where) override {
    if (!error_.ok()) return support::Status::Ok();
    // The mnemonic's operands, as they are written: at most three.
    std::string_view words[3];
    std::size_t count = 0;
    // The word that is a translated flag's value, not a view of the source;
    // 3 when none.
    std::size_t translatedWord = 3;
    if (line.OpArg) {
      const arg& operands = *line.OpArg;
      if (std::string_view missing = missingOperands(line); !missing.empty()) {
        std::string message(line.OpCode);
        message.append(" needs ").append(missing);
        return fail(lex::SyntaxError(
            lex::PositionAt(PREPROCESSOR_SOURCE, source_, where, line.OpCode.data()), message));
      }
      if (line.OpCode == "CATCH") {
        support::Result<std::string_view> flag = flagText(*operands.Two);
        if (!flag) return fail(placed(std::move(flag).error(), where, *operands.Two));
        words[0] = *operands.One;
        words[1] = *flag;
        words[2] = *operands.Three;
        count = 3;
        if (flag->data() != operands.Two->data()) translatedWord = 1;
      } else if (line.OpCode == "CROAK") {
        support::Result<std::string_view> flag = flagText(*operands.One);
        if (!flag) return fail(placed(std::move(flag).error(), where, *operands.One));
        words[0] = *flag;
        words[1] = *operands.Two;
        count = 2;
        if (flag->data() != operands.One->data()) translatedWord = 0;
      } else {
        for (const std::optional<std::string_view>& word :
             {operands.One, operands.Two, operands.Three}) {
          if (!word) break;
          words[count++] = *word;
        }
      }
    }
    if (inPlace_ && !staysInPlace(line.OpCode, words, count, translatedWord)) leavePlace();
    std::size_t length = line.OpCode.size() + count + 1;
    for (std::size_t i = 0; i < count; ++i) length += words[i].size();
    char* at = room(length);
    at = put(at, line.OpCode);
    for (std::size_t i = 0; i < count; ++i) {
      *at++ = ' ';
      at = put(at, words[i]);
    }
    *at = '\n';
    used_ += length;
    return support::Status::Ok();
  }

  // Once the whole source has been read: the progress lines of the
  // translations made, then the first error of a rewriting, if any; else
  // the text cut to what was written.
  support::Status Finish() {
    if (log_ != nullptr) {
      translated_.ForEach([&](std::size_t entry) {
        const auto [name, value] = owner_.flags_.flag.Entry(entry);
        log_->Line("translated flag ", name, " to ", value);
      });
    }
    if (!error_.ok()) return std::move(error_);
    out_->resize(used_);
    return support::Status::Ok();
  }

  // The rewritten text, once Finish succeeded.
  std::string Output() { return std::move(*out_); }

 private:
  // A lookup that failed, placed at the operand it was made for, on the
  // line `where`; its message shows no place.
  support::Error placed(support::Error error, const lex::LineMark& where,
                        std::string_view operand) const {
    const lex::Position at = lex::PositionAt(PREPROCESSOR_SOURCE, source_, where, operand.data());
    error.Locate(at.Source, at.Offset, at.Line, at.Column);
    return error;
  }

  support::Status fail(support::Error error) {
    error_ = std::move(error);
    return support::Status::Ok();
  }

  // The text a flag operand is written as: `operand` itself when it is an
  // integer, else its value from the table, the translation kept for a log.
  support::Result<std::string_view> flagText(std::string_view operand) {
    // A number is already what the assembler wants, whether or not a record
    // has that value; digits past the 64-bit range can only be a name.
    if (support::ParseInt64(operand)) return operand;
    const assembler::FlagParser& flags = owner_.flags_;
    std::optional<std::size_t> entry = flags.flag.FindEntry(operand);
    if (!entry) return flags.GetAsString(operand).error();
    if (log_ != nullptr) translated_.Add(*entry);
    return flags.flag.Entry(*entry).second;
  }

  std::size_t offsetOf(std::string_view word) const {
    return static_cast<std::size_t>(word.data() - source_.data());
  }

  // Whether the line can be written at the end of the output in the
  // source's buffer: no word of the source goes further on than it stands,
  // so each is moved before anything is written over it.
  bool staysInPlace(std::string_view opCode, const std::string_view* words, std::size_t count,
                    std::size_t translatedWord) const {
    std::size_t at = used_;
    if (at > offsetOf(opCode)) return false;
    at += opCode.size();
    for (std::size_t i = 0; i < count; ++i) {
      ++at;
      if (i != translatedWord && at > offsetOf(words[i])) return false;
      at += words[i].size();
    }
    return true;
  }

  // From here on the output is a text of its own, which starts with what
  // was written in place.
  void leavePlace() {
    own_.reserve(source_.size());
    own_.assign(out_->data(), used_);
    out_ = &own_;
    inPlace_ = false;
  }

  // In place a word may overlap where it goes.
  static char* put(char* at, std::string_view piece) {
    if (!piece.empty()) std::memmove(at, piece.data(), piece.size());
    return at + piece.size();
  }

  // Where `n` more bytes go. In place the source's buffer has room. Else
  // the text is sized a little ahead of the lines, so that bytes are set to
  // zero only just before they are written, and never past the room
  // reserved for it unless the line needs more; Finish cuts off what is
  // left over.
  char* room(std::size_t n) {
    std::string& out = *out_;
    if (!inPlace_ && out.size() - used_ < n) {
      out.resize(std::max(used_ + n, std::min(used_ + n + kAhead, out.capacity())));
    }
    return out.data() + used_;
  }
  static constexpr std::size_t kAhead = 16 * 1024;

  const processor& owner_;
  std::string_view source_;
  std::string* out_;
  std::string own_;  // the output once it has left the source's buffer
  support::ProgressLog* log_;
  bool inPlace_;
  std::size_t used_ = 0;
  // The translations made, kept only for a log.
  translationList translated_;
  // The first error of a rewriting.
  support::Status error_;
};

// One reading: each line is rewritten as it is read, and the text is
// dropped if the source turns out to have a syntax error.
support::Result<std::string> processor::run(std::string_view source,
                                            support::ProgressLog* log) const {
  // Lines only lose comments and blanks, unless a value is longer than its
  // name: the source size is nearly always enough.
  std::string out;
  out.reserve(source.size());
  rewriter rewrite(*this, source, out, log, false);
  SUPPORT_RETURN_IF_ERROR(readPreprocessorSource(source, rewrite));
  SUPPORT_RETURN_IF_ERROR(rewrite.Finish());
  return rewrite.Output();
}

support::Result<std::string> processor::runInPlace(std::string source,
                                                   support::ProgressLog* log) const {
  const std::string_view text = source;
  rewriter rewrite(*this, text, source, log, true);
  SUPPORT_RETURN_IF_ERROR(readPreprocessorSource(text, rewrite));
  SUPPORT_RETURN_IF_ERROR(rewrite.Finish());
  return rewrite.Output();
}

}  // namespace assembler::pre
