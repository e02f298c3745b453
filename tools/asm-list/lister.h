// The listing of one source: each instruction encoded by the assembler's own
// encoder and menu batcher, in source order, as asm would write it, with the
// byte offset where it lands, and the warnings and errors found on the way.
//
//   asmlist::Lister lister(rows, diagnostics, /*translating=*/false);
//   lister.Take(instruction, where);  // one call per parsed line, in order
//   lister.Error(offset, "unexpected token \"x\"");
//   lister.Finish(text.size());       // the block of a batch still open
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asm/ast.h"
#include "asm/batcher.h"

namespace asmlist {

struct Diagnostic {
  enum class Level { Error, Warning };
  Level Severity = Level::Error;
  std::size_t Offset = 0;  // byte offset in the source as read from its file
  bool Positioned = true;  // false: about the whole source (it could not be read)
  std::string Message;
};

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

struct Row {
  enum class Kind { Instruction, MenuEntry, MenuBlock };
  Kind What = Kind::Instruction;
  std::size_t SourceOffset = 0;  // where the line starts its mnemonic, or the end
  std::size_t ByteOffset = 0;    // where its bytes land in the bytecode
  std::string_view Bytes;
  std::string_view Text;  // the Instruction text form, or the block's summary
  std::optional<Translation> Translated;
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Take(const Row& row) = 0;
};

class Lister {
 public:
  // `translating`: the lines went through the flag table, so flag names in
  // CATCH and CROAK lines have been replaced already.
  Lister(RowSink& rows, std::vector<Diagnostic>& diagnostics, bool translating)
      : rows_(rows), diagnostics_(diagnostics), translating_(translating) {}

  void Take(const assembler::Instruction& line, const Operands& where);
  // A line that was not read: it adds no bytes, and the lines after it land
  // where they would if it were not there.
  void Error(std::size_t offset, std::string message);
  void Warning(std::size_t offset, std::string message);
  // Lists the block of a batch still open, at `end`.
  void Finish(std::size_t end);

 private:
  void real(std::uint16_t opcode, const assembler::Instruction& line, const Operands& where);
  void entry(const assembler::Instruction& line, const Operands& where);
  void closeBatch(std::size_t at);
  void warnDropped(const assembler::Instruction& line, const Operands& where, bool menu);
  void warnNumbers(const assembler::Instruction& line, const Operands& where, bool menuText);

  RowSink& rows_;
  std::vector<Diagnostic>& diagnostics_;
  bool translating_;
  assembler::Batcher batcher_;
  std::size_t entries_ = 0;  // in the open batch
  std::size_t total_ = 0;
  std::string text_;  // the text form of the line at hand
};

}  // namespace asmlist
