// The layout is made from the assembler's tokens, word by word: a word is a
// run of tokens with nothing between them (1abc, foo.bar, **), and it is
// written exactly as it stands, since the flag preprocessor reads some words
// (1abc) as one operand where the assembler reads two. Only what lies
// between words changes: the run of blanks and tabs, the room before a
// comment, and the line ends, all of which both grammars pass over or take
// as one token. The one blank that matters, the one after the mnemonic that
// gives a line its operands, is kept wherever a word follows it.
#include "layout/format.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "asm/parser.h"
#include "asm/pre/syntax.h"
#include "asm/tokens.h"
#include "lex/scanner.h"

namespace layout {
namespace {

// Takes each line of the preprocessor's reading and keeps none.
class ignoreLines : public assembler::pre::lineSink {
 public:
  support::Status Take(const assembler::pre::instruction&, const lex::LineMark&) override {
    return support::Status::Ok();
  }
};

// One source line: its words joined by single blanks, and its comment.
struct line {
  std::string code;
  std::string_view comment;  // without the blanks, tabs and carriage returns that end it
  bool emptyBefore = false;  // an empty line stood between it and the line above
  bool lineEnd = true;       // false for a last comment that no line end follows
};

// A comment runs to the line feed; what ends it unseen (blanks, tabs, the
// carriage return of a CRLF line end) goes, as a reader passes over the
// whole comment.
std::string_view trimComment(std::string_view comment) {
  // A comment starts with '#', which stays.
  while (lex::IsBlank(comment.back()) || lex::IsLineEnd(comment.back())) comment.remove_suffix(1);
  return comment;
}

// How many line ends a run of line feeds and carriage returns holds, a
// carriage return and the line feed after it counting as one.
std::size_t lineEnds(std::string_view run) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (run[i] == '\r' && i + 1 < run.size() && run[i + 1] == '\n') ++i;
    ++n;
  }
  return n;
}

// The lines of a text that one of the grammars reads: every token is one
// of the seven kinds, and no line but the last can be without a word.
std::vector<line> readLines(std::string_view text) {
  std::vector<line> lines;
  assembler::AsmScanner scanner("file", text);
  line current;
  bool gap = false;  // blanks since the last word
  bool emptyNext = false;
  for (lex::Lexeme t = scanner.Scan(); t.Kind != lex::END_OF_INPUT; t = scanner.Scan()) {
    switch (t.Kind) {
      case lex::Whitespace:
        gap = true;
        break;
      case lex::Comment:
        current.comment = trimComment(t.Text);
        break;
      case lex::EOL:
        current.emptyBefore = emptyNext;
        emptyNext = lineEnds(t.Text) > 1;
        lines.push_back(std::move(current));
        current = line{};
        gap = false;
        break;
      default:  // a token of a word
        if (gap && !current.code.empty()) current.code.push_back(' ');
        current.code.append(t.Text);
        gap = false;
        break;
    }
  }
  if (!current.code.empty() || !current.comment.empty()) {
    current.emptyBefore = emptyNext;
    current.lineEnd = false;
    lines.push_back(std::move(current));
  }
  return lines;
}

// The comments that end the lines of a paragraph (lines with no empty line
// between them) start in one column, two blanks past the longest of those
// lines' code.
std::string render(const std::vector<line>& lines) {
  std::string out;
  for (std::size_t first = 0; first < lines.size();) {
    std::size_t end = first + 1;
    while (end < lines.size() && !lines[end].emptyBefore) ++end;
    std::size_t column = 0;
    for (std::size_t i = first; i < end; ++i) {
      if (!lines[i].comment.empty() && !lines[i].code.empty()) {
        column = std::max(column, lines[i].code.size() + 2);
      }
    }
    for (std::size_t i = first; i < end; ++i) {
      const line& l = lines[i];
      if (l.emptyBefore) out.push_back('\n');
      out.append(l.code);
      if (!l.comment.empty()) {
        if (!l.code.empty()) out.append(column - l.code.size(), ' ');
        out.append(l.comment);
      }
      if (l.lineEnd) out.push_back('\n');
    }
    first = end;
  }
  return out;
}

}  // namespace

support::Result<std::string> Format(std::string_view text) {
  support::Status asAssembled = assembler::checkSource("file", text);
  if (!asAssembled.ok()) {
    // A source written for -f (CATCH x blocked 1) is read by the
    // preprocessor's grammar only.
    ignoreLines ignore;
    if (!assembler::pre::readPreprocessorSource(text, ignore).ok()) {
      return std::move(asAssembled).error();
    }
  }
  return render(readLines(text));
}

}  // namespace layout
