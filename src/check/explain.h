// The author's words for the errors of the assembler and the flag stage.
// asm's own messages speak of tokens and routines; these say what is wrong
// with the line as written and, where one is near, what was meant. They are
// made from the error's fields and the source text, never from a message.
//
//   check::Diagnostic d = check::ExplainRead(error, offset, {text, table});
//   check::Diagnostic e = check::ExplainLine(error, line, where, at);
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "asm/ast.h"
#include "check/diagnostic.h"
#include "check/lister.h"
#include "support/result.h"

namespace check {

class Table;

struct Context {
  std::string_view Text;         // the source as read
  const Table* Flags = nullptr;  // the table of -f, if given
  bool FileStart = true;         // Text starts the file, not a later part of it
};

// An error of reading the line at `offset` of the source: the tokeniser's,
// the grammar's, a number's conversion, or the flag stage's.
Diagnostic ExplainRead(const support::Error& error, std::size_t offset, const Context& context);

// An error of encoding a line that was read, placed at `at`.
Diagnostic ExplainLine(const support::Error& error, const assembler::Instruction& line,
                       const Operands& where, std::size_t at);

// A file that could not be opened or read, said of the file itself.
std::string ExplainFileProblem(const support::Error& error);

// The mnemonics and menu entries, for suggestions.
std::span<const std::string_view> Mnemonics();

// "'text'", with control bytes escaped and a long text cut.
std::string Quoted(std::string_view text);

// A file that begins as bytecode does: an opcode's two bytes, 00 and at most
// the highest opcode, where a source can only hold text.
bool LooksLikeBytecode(std::string_view text);

}  // namespace check
