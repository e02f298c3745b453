// Rewriting a parsed source line by line into one output text. A CATCH or
// CROAK line too short to hold its flag and the operand after it is refused
// at its mnemonic rather than handed on with a word missing.
#include "processor.h"

#include <utility>

#include "lex/errors.h"
#include "support/numbers.h"
#include "support/progress.h"

namespace cli {
namespace {

void appendWord(std::string& words, std::string_view word) {
  words.push_back(' ');
  words.append(word);
}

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

}  // namespace

support::Result<processor> processor::newProcessor(std::string_view path) {
  assembler::FlagParser flags = assembler::NewFlagParser();
  support::Result<std::int64_t> loaded = flags.Load(path);
  if (!loaded) return std::move(loaded).error();
  return processor(std::move(flags));
}

// Rewrites each line handed to it onto the end of the output text.
class processor::rewriter : public lineSink {
 public:
  rewriter(const processor& owner, std::string_view source, std::string& out)
      : owner_(owner), source_(source), out_(out) {}

  support::Status Take(const instruction& line) override {
    out_.append(line.OpCode);
    if (line.OpArg) {
      const arg& operands = *line.OpArg;
      if (std::string_view missing = missingOperands(line); !missing.empty()) {
        return refuse(source_, line, missing);
      }
      if (line.OpCode == "CATCH") {
        appendWord(out_, *operands.One);
        SUPPORT_RETURN_IF_ERROR(owner_.processFlag(out_, *operands.Two, *operands.Three));
      } else if (line.OpCode == "CROAK") {
        SUPPORT_RETURN_IF_ERROR(owner_.processFlag(out_, *operands.One, *operands.Two));
      } else {
        pass(out_, operands);
      }
    }
    out_.push_back('\n');
    return support::Status::Ok();
  }

 private:
  const processor& owner_;
  std::string_view source_;
  std::string& out_;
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
  return out;
}

support::Status processor::processFlag(std::string& words, std::string_view operand,
                                       std::string_view next) const {
  // A number is already what the assembler wants, whether or not a record
  // has that value; digits past the 64-bit range can only be a name.
  if (support::ParseInt64(operand)) {
    appendWord(words, operand);
  } else {
    support::Result<std::string_view> value = flags_.GetAsString(operand);
    if (!value) return std::move(value).error();
    support::Progress().Line("translated flag ", operand, " to ", *value);
    appendWord(words, *value);
  }
  appendWord(words, next);
  return support::Status::Ok();
}

void processor::pass(std::string& words, const arg& operands) {
  for (const std::optional<std::string_view>& word : {operands.One, operands.Two, operands.Three}) {
    if (!word) return;
    appendWord(words, *word);
  }
}

}  // namespace cli
