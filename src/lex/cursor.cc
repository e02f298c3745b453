// Failure of a parse run through a Cursor: the rest of the text is
// tokenised first, since a tokenising error must win over a syntax error.
#include "lex/cursor.h"

#include "lex/errors.h"

namespace lex {

support::Error Cursor::Fail(support::Error error) const {
  if (current_.Kind == NO_MATCH) return InvalidInput(Located());
  support::Status rest = lexer_.CheckRest();
  if (!rest.ok()) return std::move(rest).error();
  return error;
}

}  // namespace lex
