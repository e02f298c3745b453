// The assembler's token kinds and its seven token rules, in the order they
// are tried; internal to the parser and its tests.
//
//   lex::Lexer lexer(assembler::asmGrammar(), "file", text);
//   lexer.Next().Kind == assembler::token::Ident;
#pragma once

#include "lex/lexer.h"
#include "lex/matchers.h"
#include "lex/token.h"

namespace assembler {

namespace token {
enum Kind : lex::TokenKind { Comment, Ident, Size, Sym, Whitespace, EOL, Quote };
}  // namespace token

// Kind, name, matcher, elided.
inline constexpr lex::Rule asmLexer[] = {
    {token::Comment, "Comment", lex::CommentMatcher, true},  // (?:#)[^\n]*
    {token::Ident, "Ident", lex::IdentMatcher, false},       // ^[A-Z]+
    {token::Size, "Size", lex::DigitsMatcher, false},        // [0-9]+
    {token::Sym, "Sym", lex::SymMatcher, false},             // [a-zA-Z_\*\.\^\<\>][a-zA-Z0-9_]*
    {token::Whitespace, "Whitespace", lex::WhitespaceMatcher, true},  // [ \t]+
    {token::EOL, "EOL", lex::EolMatcher, false},                      // [\n\r]+
    {token::Quote, "Quote", lex::QuoteMatcher, false},                // ["']
};
static_assert(lex::ValidRules(asmLexer));
static_assert(std::size(asmLexer) == 7);

// The tokeniser's tables of the rules, made on first use.
inline const lex::Grammar& asmGrammar() {
  static const lex::Grammar grammar(asmLexer);
  return grammar;
}

}  // namespace assembler
