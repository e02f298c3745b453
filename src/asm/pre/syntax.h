// The source syntax the flag preprocessor reads, under its seven token rules,
// tried in this order at each position, the first that matches winning and
// each taking the longest run it can:
//
//   1 Comment     (?:#)[^\n]*                        elided
//   2 Ident       ^[A-Z]+
//   3 NumFirst    [0-9][a-zA-Z0-9]*
//   4 Sym         [a-zA-Z_\*\.\^\<\>][a-zA-Z0-9_]*
//   5 Whitespace  [ \t]+                             elided
//   6 EOL         [\n\r]+
//   7 Quote       ["']
//
// These are the assembler's rules but for the third, which keeps a
// digit-led word such as 9lives whole. Lines are a mnemonic and up to three
// operand texts; only form is checked, and the texts stay views into the
// source, which the caller keeps alive while the records are used.
//
//   support::Result<assembler::pre::asmAsm> parsed = assembler::pre::parsePreprocessorSource(text);
//   if (!parsed) return parsed.error();  // preprocessor:1:12: unexpected token ...
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "lex/scanner.h"
#include "lex/token.h"
#include "support/result.h"

namespace assembler::pre {

namespace pretoken {
enum Kind : lex::TokenKind {
  Comment = lex::Comment,
  Ident = lex::Ident,
  NumFirst = lex::Number,
  Sym = lex::Sym,
  Whitespace = lex::Whitespace,
  EOL = lex::EOL,
  Quote = lex::Quote,
};
}  // namespace pretoken

using PreScanner = lex::Scanner<lex::NumberRule::DigitLed>;

// The source name of every position the preprocessor reports.
inline constexpr std::string_view PREPROCESSOR_SOURCE = "preprocessor";

// The operands of one line, in order; Two only with One, Three only with Two.
struct arg {
  std::optional<std::string_view> One;
  std::optional<std::string_view> Two;
  std::optional<std::string_view> Three;
};

struct instruction {
  std::string_view OpCode;   // the mnemonic, a view into the source
  std::optional<arg> OpArg;  // absent when the line has no operands
  std::string_view Comment;  // always empty: comments are dropped
};

struct asmAsm {
  std::vector<instruction> Instructions;
};

// The instruction lines of `text`, or its one error under the source name
// "preprocessor": an "invalid input text" anywhere first, then the first
// line that breaks the grammar.
support::Result<asmAsm> parsePreprocessorSource(std::string_view text);

// Receives each line as soon as it has been read, with the line it stands
// on (for lex::PositionAt), for a message about it made later.
class lineSink {
 public:
  virtual ~lineSink() = default;
  virtual support::Status Take(const instruction& line, const lex::LineMark& where) = 0;
};

// Reads `text` as parsePreprocessorSource does, handing each line to `sink`
// as soon as it has been read: on an error the sink has seen the lines
// before the failing one. An error of the sink ends the reading and is
// returned unchanged.
support::Status readPreprocessorSource(std::string_view text, lineSink& sink);

// One line as a lineReader gives it.
struct sourceLine {
  instruction Read;  // when Error is absent
  lex::LineMark Where;
  std::optional<support::Error> Error;  // placed in the text read
  // The line's bytes, from the end of the line before to the end of its own
  // line end (past a spoilt line's).
  std::size_t Begin = 0, End = 0;
};

// Reads a text line by line under the preprocessor's grammar, going on
// after a line that does not read, as assembler::LineReader does under the
// assembler's: an error ends only its line, and a byte that no token rule
// takes spoils the rest of its line. The instruction limit is not counted.
class lineReader {
 public:
  explicit lineReader(std::string_view text) : scanner_(PREPROCESSOR_SOURCE, text) {}
  // The next line into `line`; false at the end of the text.
  bool Next(sourceLine& line);

 private:
  PreScanner scanner_;
  bool done_ = false;
};

}  // namespace assembler::pre
