// A one-token window over a Lexer, for hand-written recursive parsers: look
// at the token under the cursor, move past it, or pass over elided tokens to
// the next significant one. Fail gives the error to report, so that a
// tokenising error anywhere in the text wins over any syntax error.
//
//   lex::Cursor cursor(grammar, "file", text);  // or straight from a rule list
//   const lex::Lexeme& t = cursor.PeekSignificant();
//   if (t.Kind != kIdent) return cursor.Fail(lex::UnexpectedToken(cursor.Located()));
//   cursor.Advance();
#pragma once

#include <span>
#include <string_view>

#include "lex/lexer.h"
#include "lex/token.h"
#include "support/result.h"

namespace lex {

class Cursor {
 public:
  Cursor(const Grammar& grammar, std::string_view source, std::string_view text)
      : lexer_(grammar, source, text) {
    lexer_.Scan(current_);
  }
  // From a place part-way into the text; see Resume.
  Cursor(const Grammar& grammar, std::string_view source, std::string_view text, Resume at)
      : lexer_(grammar, source, text, at) {
    lexer_.Scan(current_);
  }
  Cursor(std::span<const Rule> rules, std::string_view source, std::string_view text)
      : lexer_(rules, source, text) {
    lexer_.Scan(current_);
  }

  // The token under the cursor, elided or not.
  const Lexeme& Peek() const { return current_; }
  // Moves past the token under the cursor; the end of input and a NO_MATCH
  // token stay.
  void Advance() {
    if (current_.Kind != END_OF_INPUT && current_.Kind != NO_MATCH) lexer_.Scan(current_);
  }
  // Passes over elided tokens; returns the significant token then under the
  // cursor, without moving past it.
  const Lexeme& PeekSignificant() {
    while (lexer_.Elided(current_.Kind)) lexer_.Scan(current_);
    return current_;
  }
  // The token under the cursor with its position, for a message.
  Token Located() const { return Token{current_.Kind, current_.Text, lexer_.PositionOf(current_)}; }

  // The error a parser reports when it stops here with `error`: the
  // "invalid input text" error of the first position, under the cursor or
  // after it, where no rule matches; `error` itself when there is none.
  support::Error Fail(support::Error error) const;

 private:
  Lexer lexer_;
  Lexeme current_;
};

}  // namespace lex
