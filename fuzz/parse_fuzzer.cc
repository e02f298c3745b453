// Fuzz target: the assembly source parser on arbitrary bytes. Beyond not
// crashing, the ways of reading a text (the whole list, the check alone,
// and line by line into a sink, on which Parse relies) must agree on every
// line and every error, every field must hold what its token rule allows,
// and a parsed source written out again in plain form must parse to the
// same lines. The line reader, which goes on after errors, must agree with
// them up to the first error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/parser.h"
#include "fuzz/fuzz.h"
#include "support/numbers.h"
#include "support/text.h"

namespace {

using assembler::Instruction;

class collectSink : public assembler::InstructionSink {
 public:
  support::Status Take(const Instruction& instruction) override {
    lines.push_back(instruction);
    return support::Status::Ok();
  }
  std::vector<Instruction> lines;
};

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || isCapital(c) || (c >= '0' && c <= '9') || c == '_';
}

bool isMnemonic(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isCapital(c)) return false;
  }
  return true;
}

// A Sym token; a capital never starts one, as Ident takes it first.
bool isSymbol(std::string_view text) {
  if (text.empty() || isCapital(text[0])) return false;
  if (!isWordChar(text[0]) && std::string_view("*.^<>").find(text[0]) == std::string_view::npos) {
    return false;
  }
  for (char c : text.substr(1)) {
    if (!isWordChar(c)) return false;
  }
  return true;
}

bool within(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

bool readNumber(std::string_view& text, std::size_t& value) {
  std::size_t digits = 0;
  value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 18) {
    value = value * 10 + static_cast<std::size_t>(text[digits] - '0');
    ++digits;
  }
  text.remove_prefix(digits);
  return digits > 0;
}

// "file:LINE:COLUMN: " with a position inside the text, or a number
// conversion error, which has none.
bool wellFormedError(std::string_view message, std::string_view text) {
  if (message.starts_with("Arg.Size: ") || message.starts_with("Arg.Flag: ")) return true;
  if (!message.starts_with("file:")) return false;
  message.remove_prefix(5);
  std::size_t line = 0;
  std::size_t column = 0;
  if (!readNumber(message, line) || !message.starts_with(":")) return false;
  message.remove_prefix(1);
  if (!readNumber(message, column) || !message.starts_with(": ")) return false;
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  return line >= 1 && line <= lines && column >= 1 && column <= text.size() + 1;
}

void checkFields(const Instruction& line, std::string_view text) {
  const assembler::Arg& arg = line.OpArg;
  FUZZ_CHECK(isMnemonic(line.OpCode) && within(line.OpCode, text), line.String());
  FUZZ_CHECK(line.Comment.empty(), line.String());
  for (const auto& field : {arg.Sym, arg.Selector, arg.Desc}) {
    FUZZ_CHECK(!field || (isSymbol(*field) && within(*field, text)), line.String());
  }
  // Slots fill in order: a second number only after a first, a third symbol
  // only after a second.
  FUZZ_CHECK(!arg.Flag || arg.Size, line.String());
  FUZZ_CHECK(!arg.Desc || arg.Selector, line.String());
}

// One line per instruction, operands in slot order, numbers in decimal.
std::string render(const std::vector<Instruction>& lines) {
  std::string out;
  for (const Instruction& line : lines) {
    out.append(line.OpCode);
    const assembler::Arg& arg = line.OpArg;
    if (arg.Sym) out.append(" ").append(*arg.Sym);
    if (arg.Size) support::AppendUint(out.append(" "), *arg.Size);
    if (arg.Flag) support::AppendUint(out.append(" "), *arg.Flag);
    if (arg.Selector) out.append(" ").append(*arg.Selector);
    if (arg.Desc) out.append(" ").append(*arg.Desc);
    out.push_back('\n');
  }
  return out;
}

// The line reader, which goes on after errors, against asm's reading: the
// same lines up to asm's error, which is its first error or, for a
// tokenising error, one of its errors; lines that cover the text one after
// the other, and fields found where their offsets say.
void checkLineReader(std::string_view text, const std::vector<Instruction>& before,
                     const support::Status& asmError) {
  assembler::LineReader reader("file", text);
  std::vector<Instruction> lines;
  std::vector<std::string> errors;
  std::size_t end = 0;
  for (assembler::SourceLine line; reader.Next(line);) {
    FUZZ_CHECK(line.Begin == end && line.End >= line.Begin && line.End <= text.size(), "cover");
    end = line.End;
    if (line.Error) {
      errors.push_back(line.Error->Message());
      FUZZ_CHECK(line.ErrorAt <= text.size(), errors.back());
      continue;
    }
    const assembler::Arg& arg = line.Read.OpArg;
    const assembler::FieldOffsets& at = line.At;
    auto at_ = [&](std::size_t offset, std::string_view field) {
      return text.substr(offset, field.size()) == field && field.data() == text.data() + offset;
    };
    FUZZ_CHECK(at_(at.Mnemonic, line.Read.OpCode), line.Read.String());
    FUZZ_CHECK(!arg.Sym || at_(at.Sym, *arg.Sym), line.Read.String());
    FUZZ_CHECK(!arg.Selector || at_(at.Selector, *arg.Selector), line.Read.String());
    FUZZ_CHECK(!arg.Desc || at_(at.Desc, *arg.Desc), line.Read.String());
    FUZZ_CHECK(
        !arg.Size || (at_(at.Size, at.SizeDigits) &&
                      support::ParseUnsigned(at.SizeDigits, UINT32_MAX).value() == *arg.Size),
        line.Read.String());
    FUZZ_CHECK(!arg.Flag || (at_(at.Flag, at.FlagDigits) &&
                             support::ParseUnsigned(at.FlagDigits, 255).value() == *arg.Flag),
               line.Read.String());
    if (errors.empty()) lines.push_back(line.Read);
  }
  if (asmError.ok()) {
    FUZZ_CHECK(errors.empty() && lines == before, "a clean text reads alike");
    return;
  }
  FUZZ_CHECK(!errors.empty() && lines == before, asmError.error().Message());
  const std::string& message = asmError.error().Message();
  if (asmError.error().Kind() == support::ErrorKind::InvalidInput) {
    FUZZ_CHECK(std::find(errors.begin(), errors.end(), message) != errors.end(), message);
  } else if (std::find_if(errors.begin(), errors.end(), [](const std::string& e) {
               return e.find(": invalid input text ") != std::string::npos;
             }) == errors.end()) {
    FUZZ_CHECK(errors.front() == message, message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  support::Result<assembler::Asm> parsed = assembler::parseSource("file", text);
  support::Status checked = assembler::checkSource("file", text);
  collectSink sink;
  support::Status streamed = assembler::parseSourceInto("file", text, sink);

  checkLineReader(text, sink.lines, streamed);
  if (!parsed) {
    const std::string& message = parsed.error().Message();
    FUZZ_CHECK(!checked.ok() && checked.error().Message() == message, message);
    FUZZ_CHECK(!streamed.ok() && streamed.error().Message() == message, message);
    FUZZ_CHECK(wellFormedError(message, text), message);
    return 0;
  }
  FUZZ_CHECK(checked.ok(), checked.error().Message());
  FUZZ_CHECK(streamed.ok(), streamed.error().Message());
  FUZZ_CHECK(sink.lines == parsed->Instructions, "the sink saw other lines than the list");
  for (const Instruction& line : parsed->Instructions) checkFields(line, text);

  const std::string again = render(parsed->Instructions);
  support::Result<assembler::Asm> reparsed = assembler::parseSource("file", again);
  FUZZ_CHECK(reparsed.ok(), reparsed.error().Message());
  FUZZ_CHECK(reparsed->Instructions == parsed->Instructions, again);
  return 0;
}
