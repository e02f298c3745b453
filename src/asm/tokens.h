// The assembler's seven token rules, tried in this order at each position,
// the first that matches winning and each taking the longest run it can:
//
//   1 Comment     (?:#)[^\n]*                        elided
//   2 Ident       ^[A-Z]+
//   3 Size        [0-9]+
//   4 Sym         [a-zA-Z_\*\.\^\<\>][a-zA-Z0-9_]*
//   5 Whitespace  [ \t]+                             elided
//   6 EOL         [\n\r]+
//   7 Quote       ["']
//
// They are the shared scanner's rules with digits alone as the third.
//
//   assembler::AsmScanner scanner("file", text);
//   scanner.Scan().Kind == assembler::token::Ident;
#pragma once

#include "lex/scanner.h"
#include "lex/token.h"

namespace assembler {

namespace token {
enum Kind : lex::TokenKind {
  Comment = lex::Comment,
  Ident = lex::Ident,
  Size = lex::Number,
  Sym = lex::Sym,
  Whitespace = lex::Whitespace,
  EOL = lex::EOL,
  Quote = lex::Quote,
};
}  // namespace token

using AsmScanner = lex::Scanner<lex::NumberRule::Digits>;

}  // namespace assembler
