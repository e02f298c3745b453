// The source syntax the flag preprocessor reads: the assembler's token rules
// with a digit-led word as one operand, and instruction lines of a mnemonic
// and up to three operand texts. Only form is checked; the texts stay views
// into the source, which the caller keeps alive while the records are used.
//
//   support::Result<cli::asmAsm> parsed = cli::parsePreprocessorSource(text);
//   if (!parsed) return parsed.error();  // preprocessor:1:12: unexpected token ...
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "lex/matchers.h"
#include "lex/token.h"
#include "support/result.h"

namespace cli {

namespace pretoken {
enum Kind : lex::TokenKind { Comment, Ident, NumFirst, Sym, Whitespace, EOL, Quote };
}  // namespace pretoken

// Kind, name, matcher, elided. Six rows share the assembler's matchers; only
// NumFirst differs, so that 9lives stays one operand.
inline constexpr lex::Rule preprocessorLexer[] = {
    {pretoken::Comment, "Comment", lex::CommentMatcher, true},      // (?:#)[^\n]*
    {pretoken::Ident, "Ident", lex::IdentMatcher, false},           // ^[A-Z]+
    {pretoken::NumFirst, "NumFirst", lex::NumFirstMatcher, false},  // [0-9][a-zA-Z0-9]*
    {pretoken::Sym, "Sym", lex::SymMatcher, false},  // [a-zA-Z_\*\.\^\<\>][a-zA-Z0-9_]*
    {pretoken::Whitespace, "Whitespace", lex::WhitespaceMatcher, true},  // [ \t]+
    {pretoken::EOL, "EOL", lex::EolMatcher, false},                      // [\n\r]+
    {pretoken::Quote, "Quote", lex::QuoteMatcher, false},                // ["']
};
static_assert(lex::ValidRules(preprocessorLexer));
static_assert(std::size(preprocessorLexer) == 7);

// The tokeniser's tables of the rules, made on first use.
inline const lex::Grammar& preprocessorGrammar() {
  static const lex::Grammar grammar(preprocessorLexer);
  return grammar;
}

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

// Receives each line as soon as it has been read.
class lineSink {
 public:
  virtual ~lineSink() = default;
  virtual support::Status Take(const instruction& line) = 0;
};

// Reads `text` as parsePreprocessorSource does, handing each line to `sink`
// as soon as it has been read: on an error the sink has seen the lines
// before the failing one. An error of the sink ends the reading and is
// returned unchanged. With a null sink the text is only checked.
support::Status readPreprocessorSource(std::string_view text, lineSink* sink);

namespace internal {

// The same list read by the token rules alone; lines of the common shape are
// otherwise read straight from their bytes. For tests that hold the two
// readers to each other.
support::Result<asmAsm> parsePreprocessorSourceByRules(std::string_view text);

}  // namespace internal

// The position of the token that starts at byte `offset` of `text`, counted
// as the tokeniser counts; for errors about a line found after the parse.
lex::Position positionAt(std::string_view text, std::size_t offset);

}  // namespace cli
