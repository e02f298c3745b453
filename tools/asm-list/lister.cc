// Encoding for the listing. Every byte shown comes from parseOne or the menu
// batcher, as asm calls them; what a line drops or writes as text is read
// from the shape the encoder writes (ShapeOf) and from the fields a menu
// entry is made of (EntryFieldsOf).
#include "lister.h"

#include <utility>

#include "asm/encoder.h"
#include "asm/shape.h"
#include "support/text.h"
#include "support/writer.h"
#include "vm/opcodes.h"

namespace asmlist {
namespace {

using assembler::Instruction;

// The block that a batch of this one entry writes, or the entry's error.
support::Result<std::string> encodeEntry(const Instruction& line) {
  assembler::Batcher batcher;
  support::StringWriter out;
  support::Result<std::size_t> added = batcher.MenuAdd(out, line.OpCode, line.OpArg);
  if (!added) return std::move(added).error();
  support::Result<std::size_t> block = batcher.Exit(out);
  if (!block) return std::move(block).error();
  return std::move(out.data);
}

// Menu lines carry their choice as text; so do the display and match lines
// of the blocks, which is why a number written as text there is meant.
bool choiceOpcode(vm::Opcode opcode) {
  return opcode == vm::INCMP || opcode == vm::MOUT || opcode == vm::MNEXT || opcode == vm::MPREV;
}

// Where a line's error stands: a text too long at the first present text
// field of that length, anything else at the mnemonic.
std::size_t errorAt(const Instruction& line, const Operands& where, const support::Error& error) {
  if (error.Kind() != support::ErrorKind::StringTooBig) return where.Mnemonic;
  const std::uint64_t length = error.Fields().Value;
  const assembler::Arg& arg = line.OpArg;
  if (arg.Sym && arg.Sym->size() == length) return where.Sym;
  if (arg.Selector && arg.Selector->size() == length) return where.Selector;
  if (arg.Desc && arg.Desc->size() == length) return where.Desc;
  return where.Mnemonic;
}

std::string quoted(std::string_view text) { return support::Concat("'", text, "'"); }

}  // namespace

void Lister::Take(const Instruction& line, const Operands& where) {
  text_.assign(line.OpCode);
  text_.push_back(' ');
  line.OpArg.AppendText(text_);
  if (std::optional<vm::Opcode> opcode = vm::OpcodeIndex(line.OpCode)) {
    real(*opcode, line, where);
    return;
  }
  entry(line, where);
}

void Lister::real(vm::Opcode opcode, const Instruction& line, const Operands& where) {
  support::StringWriter out;
  support::Result<std::size_t> n = assembler::parseOne(opcode, line, out);
  if (!n) {
    // A line that fails leaves an open batch open, as if it were not there:
    // closed here, the entries after it would start a batch of their own,
    // which asm makes neither with the line nor without it.
    Error(errorAt(line, where, n.error()), n.error().Description());
    return;
  }
  // The block goes out before the line's own bytes.
  closeBatch(where.Mnemonic);
  Row row;
  row.What = Row::Kind::Instruction;
  row.SourceOffset = where.Mnemonic;
  row.ByteOffset = total_;
  row.Bytes = out.data;
  row.Text = text_;
  row.Translated = where.Translated;
  rows_.Take(row);
  total_ += out.data.size();

  warnDropped(line, where, false);
  warnNumbers(line, where, choiceOpcode(opcode));
  if (where.LeftOut) {
    Warning(where.LeftOutAt,
            support::Concat("operand ", quoted(*where.LeftOut), " is not written to the bytecode"));
  }
  if (translating_) return;
  // The operand that -f would look up, written as a name: without a table it
  // goes out as a symbol operand.
  const assembler::Arg& arg = line.OpArg;
  if (opcode == vm::CATCH && arg.Sym && !arg.Size && arg.Selector) {
    Warning(where.Selector,
            support::Concat("flag name ", quoted(*arg.Selector),
                            " has no translation without -f; it is written as a symbol"));
  } else if (opcode == vm::CROAK && arg.Sym) {
    Warning(where.Sym,
            support::Concat("flag name ", quoted(*arg.Sym),
                            " has no translation without -f; it is written as a symbol"));
  }
}

void Lister::entry(const Instruction& line, const Operands& where) {
  // Tried on a batch of its own first: a refused entry must leave the open
  // batch as it was, as if the line were not there.
  support::Result<std::string> alone = encodeEntry(line);
  if (!alone) {
    Error(errorAt(line, where, alone.error()), alone.error().Description());
    return;
  }
  support::StringWriter unused;
  support::Result<std::size_t> added = batcher_.MenuAdd(unused, line.OpCode, line.OpArg);
  if (!added) {
    Error(where.Mnemonic, added.error().Description());
    return;
  }
  ++entries_;
  Row row;
  row.What = Row::Kind::MenuEntry;
  row.SourceOffset = where.Mnemonic;
  row.ByteOffset = total_;
  row.Text = text_;
  row.Translated = where.Translated;
  rows_.Take(row);
  warnDropped(line, where, true);
  warnNumbers(line, where, true);
}

void Lister::closeBatch(std::size_t at) {
  support::StringWriter out;
  support::Result<std::size_t> block = batcher_.MenuExit(out);
  const std::size_t entries = std::exchange(entries_, 0);
  if (!block || out.data.empty()) return;
  std::string summary = "menu block of ";
  support::AppendUint(summary, entries);
  summary.append(entries == 1 ? " entry" : " entries");
  Row row;
  row.What = Row::Kind::MenuBlock;
  row.SourceOffset = at;
  row.ByteOffset = total_;
  row.Bytes = out.data;
  row.Text = summary;
  rows_.Take(row);
  total_ += out.data.size();
}

void Lister::warnDropped(const Instruction& line, const Operands& where, bool menu) {
  const assembler::Arg& arg = line.OpArg;
  const assembler::FieldSet present = assembler::FieldsOf(arg);
  const assembler::FieldSet dropped =
      menu ? static_cast<assembler::FieldSet>(present & ~assembler::EntryFieldsOf(arg))
           : assembler::ShapeOf(*vm::OpcodeIndex(line.OpCode), arg).Dropped;
  auto warn = [&](assembler::Field f, std::size_t offset, std::string_view written) {
    if ((dropped & assembler::Bit(f)) == 0) return;
    Warning(offset,
            support::Concat("operand ", quoted(written), " is not written to the bytecode"));
  };
  if (arg.Sym) warn(assembler::Field::Sym, where.Sym, *arg.Sym);
  if (arg.Size) warn(assembler::Field::Size, where.Size, where.SizeText);
  if (arg.Flag) warn(assembler::Field::Flag, where.Flag, where.FlagText);
  if (arg.Selector) warn(assembler::Field::Selector, where.Selector, *arg.Selector);
  if (arg.Desc) warn(assembler::Field::Desc, where.Desc, *arg.Desc);
}

void Lister::warnNumbers(const Instruction& line, const Operands& where, bool menuText) {
  const assembler::Arg& arg = line.OpArg;
  auto octal = [&](std::string_view digits, std::uint32_t value, std::size_t offset) {
    if (digits.size() < 2 || digits[0] != '0') return;
    Warning(offset, support::Concat("number ", quoted(digits),
                                    " has a leading zero and is read in base 8 as ",
                                    support::Decimal(value)));
  };
  if (arg.Size) octal(where.SizeText, *arg.Size, where.Size);
  if (arg.Flag) octal(where.FlagText, *arg.Flag, where.Flag);
  if (!arg.Size || menuText) return;
  const assembler::Shape shape = assembler::ShapeOf(*vm::OpcodeIndex(line.OpCode), arg);
  if (!shape.Writes(assembler::Field::Size, assembler::OperandKind::SizeText)) return;
  Warning(where.Size,
          support::Concat("number ", quoted(where.SizeText), " is written as the text \"",
                          support::Decimal(*arg.Size), "\", not as a number"));
}

void Lister::Error(std::size_t offset, std::string message) {
  diagnostics_.push_back({Diagnostic::Level::Error, offset, true, std::move(message)});
}

void Lister::Warning(std::size_t offset, std::string message) {
  diagnostics_.push_back({Diagnostic::Level::Warning, offset, true, std::move(message)});
}

void Lister::Finish(std::size_t end) { closeBatch(end); }

}  // namespace asmlist
