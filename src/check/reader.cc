// Reading a source with the assembler's line reader, which goes on after a
// line that does not read as if it were not there. With -f each line is
// first read by the flag preprocessor's line reader and rewritten through
// the table on its own, then read as asm reads the rewritten text, and every
// place in it is traced back to the source as written.
#include "check/reader.h"

#include <optional>
#include <string>

#include "asm/parser.h"
#include "asm/pre/syntax.h"
#include "asm/tokens.h"
#include "check/rewritten.h"
#include "lex/errors.h"

namespace check {
namespace {

using assembler::Instruction;

// Where a line's fields stand, `at` giving the source offset of a place in
// the text the line was read from.
template <typename At>
Operands operandsOf(const assembler::SourceLine& line, At&& at) {
  const assembler::Arg& arg = line.Read.OpArg;
  const assembler::FieldOffsets& f = line.At;
  Operands where;
  where.Mnemonic = at(f.Mnemonic);
  if (arg.Sym) where.Sym = at(f.Sym);
  if (arg.Selector) where.Selector = at(f.Selector);
  if (arg.Desc) where.Desc = at(f.Desc);
  if (arg.Size) {
    where.SizeText = f.SizeDigits;
    where.Size = at(f.Size);
  }
  if (arg.Flag) {
    where.FlagText = f.FlagDigits;
    where.Flag = at(f.Flag);
  }
  return where;
}

// The count of instructions, `before` included.
std::size_t readPlain(std::string_view text, Lister& lister, std::size_t before) {
  assembler::LineReader reader("", text, before);
  for (assembler::SourceLine line; reader.Next(line);) {
    if (line.Error) {
      lister.Error(line.ErrorAt, *line.Error);
      continue;
    }
    lister.Take(line.Read, operandsOf(line, [](std::size_t x) { return x; }));
  }
  return reader.Count();
}

// The place of an error of the preprocessor or the table on the line that
// starts at `begin`, which was read as a text of its own.
std::size_t placeIn(std::size_t begin, const support::Error& error) {
  const support::ErrorFields& f = error.Fields();
  return begin + (f.Positioned ? f.Offset : 0);
}

class translatedReader {
 public:
  translatedReader(std::string_view text, const assembler::pre::processor& table, Lister& lister,
                   std::size_t before)
      : text_(text), table_(table), lister_(lister), count_(before) {}

  // The count of instructions, those before the text included.
  std::size_t run() {
    assembler::pre::lineReader reader(text_);
    for (assembler::pre::sourceLine line; reader.Next(line);) {
      if (line.Error) {
        lister_.Error(placeIn(0, *line.Error), *line.Error);
        continue;
      }
      if (!take(line)) break;
    }
    return count_;
  }

 private:
  std::size_t offset(std::string_view piece) const {
    return static_cast<std::size_t>(piece.data() - text_.data());
  }

  // Lists one source line; false once asm's instruction limit ends the
  // reading.
  bool take(const assembler::pre::sourceLine& line) {
    const assembler::pre::instruction& source = line.Read;
    const std::string_view piece = text_.substr(line.Begin, line.End - line.Begin);
    support::Result<std::string> rewritten = table_.run(piece);
    if (!rewritten) {
      lister_.Error(placeIn(line.Begin, rewritten.error()), rewritten.error());
      return true;
    }
    // One line, ending in a line feed.
    const std::string_view written = *rewritten;
    const std::string_view lineText = written.substr(0, written.find('\n'));
    auto map = [&](std::size_t x) { return sourceOffset(text_, lineText, source, x); };
    assembler::LineReader reader("", written);
    assembler::SourceLine read;
    if (!reader.Next(read)) return true;
    if (read.Error) {
      lister_.Error(map(read.ErrorAt), *read.Error);
      return true;
    }
    Operands where = operandsOf(read, map);
    where.Mnemonic = offset(source.OpCode);
    where.Translated = translationOf(lineText, source);
    if (std::optional<std::string_view> word = leftOut(lineText, source)) {
      where.LeftOut = *word;
      where.LeftOutAt = offset(*word);
    }
    lister_.Take(read.Read, where);
    if (++count_ < lex::MAX_INSTRUCTIONS) return true;
    tooMany(line.End);
    return false;
  }

  // asm stops at its millionth instruction, at the next token that counts.
  void tooMany(std::size_t from) {
    assembler::AsmScanner scanner("", text_.substr(from));
    const lex::Lexeme next = scanner.Significant();
    const std::size_t at = from + scanner.OffsetOf(next.Text.data());
    lister_.Error(at, lex::TooManyIterations(lex::Position{"", at, 1, 1}, "Instruction*",
                                             lex::MAX_INSTRUCTIONS));
  }

  std::string_view text_;
  const assembler::pre::processor& table_;
  Lister& lister_;
  std::size_t count_;
};

}  // namespace

std::size_t ReadSource(std::string_view text, const assembler::pre::processor* table,
                       Lister& lister, std::size_t before) {
  if (table == nullptr) return readPlain(text, lister, before) - before;
  return translatedReader(text, *table, lister, before).run() - before;
}

}  // namespace check
