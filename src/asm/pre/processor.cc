// Rewriting a source line by line into one output text as it is read. A
// CATCH or CROAK line too short to hold its flag and the operand after it
// is refused at its mnemonic rather than handed on with a word missing.
#include "asm/pre/processor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "lex/errors.h"
#include "support/numbers.h"
#include "support/progress.h"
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
// at a time in place, its room made once. The first error of a rewriting
// ends the rewriting but not the reading: a syntax error later in the
// source still wins over it, and so the progress lines of translations wait
// for the end of the source too.
class processor::rewriter : public lineSink {
 public:
  rewriter(const processor& owner, std::string_view source, std::string& out)
      : owner_(owner), source_(source), out_(out) {}

  support::Status Take(const instruction& line, const lex::LineMark& where) override {
    if (!error_.ok()) return support::Status::Ok();
    // The mnemonic's operands, as they are written: at most three.
    std::string_view words[3];
    std::size_t count = 0;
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
      } else if (line.OpCode == "CROAK") {
        support::Result<std::string_view> flag = flagText(*operands.One);
        if (!flag) return fail(placed(std::move(flag).error(), where, *operands.One));
        words[0] = *flag;
        words[1] = *operands.Two;
        count = 2;
      } else {
        for (const std::optional<std::string_view>& word :
             {operands.One, operands.Two, operands.Three}) {
          if (!word) break;
          words[count++] = *word;
        }
      }
    }
    std::size_t length = line.OpCode.size() + count + 1;
    for (std::size_t i = 0; i < count; ++i) length += words[i].size();
    char* at = room(length);
    at = support::CopyBytes(at, line.OpCode);
    for (std::size_t i = 0; i < count; ++i) {
      *at++ = ' ';
      at = support::CopyBytes(at, words[i]);
    }
    *at = '\n';
    used_ += length;
    return support::Status::Ok();
  }

  // Once the whole source has been read: the progress lines of the
  // translations made, then the first error of a rewriting, if any; else
  // the text cut to what was written.
  support::Status Finish() {
    support::ProgressLog& log = support::Progress();
    for (const auto& [name, value] : translated_) log.Line("translated flag ", name, " to ", value);
    if (!error_.ok()) return std::move(error_);
    out_.resize(used_);
    return support::Status::Ok();
  }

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
  // integer, else its value from the table.
  support::Result<std::string_view> flagText(std::string_view operand) {
    // A number is already what the assembler wants, whether or not a record
    // has that value; digits past the 64-bit range can only be a name.
    if (support::ParseInt64(operand)) return operand;
    support::Result<std::string_view> value = owner_.flags_.GetAsString(operand);
    if (value) translated_.emplace_back(operand, *value);
    return value;
  }

  // Where `n` more bytes go. The text is sized a little ahead of the lines,
  // so that bytes are set to zero only just before they are written, and
  // never past the room reserved for it unless the line needs more; Finish
  // cuts off what is left over.
  char* room(std::size_t n) {
    if (out_.size() - used_ < n) {
      out_.resize(std::max(used_ + n, std::min(used_ + n + kAhead, out_.capacity())));
    }
    return out_.data() + used_;
  }
  static constexpr std::size_t kAhead = 16 * 1024;

  const processor& owner_;
  std::string_view source_;
  std::string& out_;
  std::size_t used_ = 0;
  // Flag names and the value texts they were translated to, in order.
  std::vector<std::pair<std::string_view, std::string_view>> translated_;
  // The first error of a rewriting.
  support::Status error_;
};

// One reading: each line is rewritten as it is read, and the text is
// dropped if the source turns out to have a syntax error.
support::Result<std::string> processor::run(std::string_view source) const {
  // Lines only lose comments and blanks, unless a value is longer than its
  // name: the source size is nearly always enough.
  std::string out;
  out.reserve(source.size());
  rewriter rewrite(*this, source, out);
  SUPPORT_RETURN_IF_ERROR(readPreprocessorSource(source, rewrite));
  SUPPORT_RETURN_IF_ERROR(rewrite.Finish());
  return out;
}

}  // namespace assembler::pre
