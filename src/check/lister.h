// The listing of one source: each instruction encoded by the assembler's own
// encoder and menu batcher, in source order, as asm would write it, with the
// byte offset where it lands, and the warnings and errors found on the way.
//
//   check::Lister lister(rows, diagnostics, {text, table});
//   lister.Take(instruction, where);  // one call per parsed line, in order
//   lister.Error(offset, error);      // a line that could not be read
//   lister.Finish(text.size());       // the block of a batch still open
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "asm/ast.h"
#include "asm/batcher.h"
#include "check/diagnostic.h"
#include "support/result.h"

namespace check {

class Table;
struct Context;

// A flag name of the source and the value text the table put in its place.
struct Translation {
  std::string_view Name;
  std::string_view Value;
};

// Where the parts of one instruction stand in the source as read from its
// file, and the digits of its numbers as the assembler read them.
struct Operands {
  std::size_t Mnemonic = 0;
  std::size_t Sym = 0, Size = 0, Flag = 0, Selector = 0, Desc = 0;  // for present fields
  std::string_view SizeText, FlagText;
  std::optional<Translation> Translated;
  // A source word that the flag preprocessor left out (CROAK's third).
  std::optional<std::string_view> LeftOut;
  std::size_t LeftOutAt = 0;
};

// One row of the listing. A menu block is a row of its own, followed by a
// MenuLine row for each line it writes: a display or match line placed at
// the entry that made it, the HALT between them at the block.
struct Row {
  enum class Kind { Instruction, MenuEntry, MenuBlock, MenuLine };
  Kind What = Kind::Instruction;
  std::size_t SourceOffset = 0;  // where the line starts its mnemonic, or the end
  std::size_t ByteOffset = 0;    // where its bytes land in the bytecode
  std::string_view Bytes;
  std::string_view Text;  // the line as source, or the block's summary
  std::optional<Translation> Translated;
  // For a menu entry: its mnemonic and its operands in the order they stand
  // in its line, as ChoiceOf (check/display.h) takes them.
  std::string_view Mnemonic;
  std::span<const std::string_view> Operands;
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Take(const Row& row) = 0;
};

class Lister {
 public:
  // `context`: the source text, and the flag table when the lines went
  // through it (flag names in CATCH and CROAK lines are then replaced).
  Lister(RowSink& rows, std::vector<Diagnostic>& diagnostics, const Context& context);

  void Take(const assembler::Instruction& line, const Operands& where);
  // A line that was not read, for `error` at `offset`: it adds no bytes, and
  // the lines after it land where they would if it were not there.
  void Error(std::size_t offset, const support::Error& error);
  // Lists the block of a batch still open, at `end`.
  void Finish(std::size_t end);

 private:
  void real(std::uint16_t opcode, const assembler::Instruction& line, const Operands& where);
  void entry(const assembler::Instruction& line, const Operands& where);
  void closeBatch(std::size_t at);
  void blockLines(std::string_view block, const std::vector<std::size_t>& entryAt, std::size_t at);
  void warnDropped(const assembler::Instruction& line, const Operands& where, bool menu);
  void warnNumbers(const assembler::Instruction& line, const Operands& where, bool menuText);
  void warnEntry(const assembler::Instruction& line, const Operands& where);
  Diagnostic& warn(Warning name, std::size_t offset, std::string message);
  // The number field glued to a symbol that begins with x, as 0x40 reads.
  bool hexAt(const assembler::Instruction& line, const Operands& where, std::size_t offset) const;

  RowSink& rows_;
  std::vector<Diagnostic>& diagnostics_;
  const Context& context_;
  std::string_view source_;
  bool translating_;
  assembler::Batcher batcher_;
  // Where each entry of the open batch begins, in order: the batcher empties
  // its list with each block, so a block writes the lines of its own
  // entries only.
  std::vector<std::size_t> entryAt_;
  // The choices of the open batch, each with where it was first taken:
  // looked up once per entry, so a batch of N entries costs N lookups.
  std::unordered_map<std::string, std::size_t> choices_;
  std::size_t total_ = 0;
  std::string text_;  // the text of the line at hand
};

}  // namespace check
