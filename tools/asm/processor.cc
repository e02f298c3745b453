// Rewriting a parsed source line by line into one output text. A CATCH or
// CROAK line too short to hold its flag and the operand after it is refused
// at its mnemonic rather than handed on with a word missing.
#include "processor.h"

#include <algorithm>
#include <utility>

#include "lex/errors.h"
#include "support/numbers.h"
#include "support/progress.h"
#include "support/text.h"

namespace cli {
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

support::Error refuse(std::string_view source, const instruction& line, std::string_view missing) {
  const auto offset = static_cast<std::size_t>(line.OpCode.data() - source.data());
  std::string message(line.OpCode);
  message.append(" needs ").append(missing);
  return lex::SyntaxError(positionAt(source, offset), message);
}

// A lookup that failed, placed at the operand it was made for.
support::Error unknownAt(std::string_view source, std::string_view operand, support::Error error) {
  const lex::Position at =
      positionAt(source, static_cast<std::size_t>(operand.data() - source.data()));
  error.Locate(at.Source, at.Offset, at.Line, at.Column);
  return error;
}

}  // namespace

support::Result<processor> processor::newProcessor(std::string_view path,
                                                   assembler::LoadNotes* notes) {
  assembler::FlagParser flags = assembler::NewFlagParser();
  support::Result<std::int64_t> loaded = flags.Load(path, notes);
  if (!loaded) return std::move(loaded).error();
  return processor(std::move(flags));
}

// Rewrites each line handed to it onto the end of the output text. The text
// is written in place, a line at a time: its room is made once, where
// appending word by word would check the string's room for every word.
class processor::rewriter : public lineSink {
 public:
  rewriter(const processor& owner, std::string_view source, std::string& out)
      : owner_(owner), source_(source), out_(out) {}

  support::Status Take(const instruction& line) override {
    // The mnemonic's operands, as they are written: at most three.
    std::string_view words[3];
    std::size_t count = 0;
    if (line.OpArg) {
      const arg& operands = *line.OpArg;
      if (std::string_view missing = missingOperands(line); !missing.empty()) {
        return refuse(source_, line, missing);
      }
      if (line.OpCode == "CATCH") {
        support::Result<std::string_view> flag = owner_.flagText(*operands.Two);
        if (!flag) return unknownAt(source_, *operands.Two, std::move(flag).error());
        words[0] = *operands.One;
        words[1] = *flag;
        words[2] = *operands.Three;
        count = 3;
      } else if (line.OpCode == "CROAK") {
        support::Result<std::string_view> flag = owner_.flagText(*operands.One);
        if (!flag) return unknownAt(source_, *operands.One, std::move(flag).error());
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

  // Cuts the text to what was written.
  void Finish() { out_.resize(used_); }

 private:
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
};

// The whole source is checked first, so that a syntax error anywhere wins
// over any error of a line's rewriting; then it is read again and each line
// rewritten as it is read, which costs less than keeping every line.
support::Result<std::string> processor::run(std::string_view source) const {
  SUPPORT_RETURN_IF_ERROR(readPreprocessorSource(source, nullptr));
  // Lines only lose comments and blanks, unless a value is longer than its
  // name: the source size is nearly always enough.
  std::string out;
  out.reserve(source.size());
  rewriter rewrite(*this, source, out);
  SUPPORT_RETURN_IF_ERROR(readPreprocessorSource(source, &rewrite));
  rewrite.Finish();
  return out;
}

support::Result<std::string_view> processor::flagText(std::string_view operand) const {
  // A number is already what the assembler wants, whether or not a record
  // has that value; digits past the 64-bit range can only be a name.
  if (support::ParseInt64(operand)) return operand;
  support::Result<std::string_view> value = flags_.GetAsString(operand);
  if (!value) return value;
  support::Progress().Line("translated flag ", operand, " to ", *value);
  return value;
}

}  // namespace cli
