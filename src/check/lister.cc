// Encoding for the listing. Every byte shown comes from parseOne or the menu
// batcher, as asm calls them; what a line drops or writes as text is read
// from the shape the encoder writes (ShapeOf) and from the fields a menu
// entry is made of (EntryFieldsOf).
#include "check/lister.h"

#include <algorithm>
#include <array>
#include <utility>

#include "asm/encoder.h"
#include "asm/shape.h"
#include "check/explain.h"
#include "check/fixes.h"
#include "dis/reading.h"
#include "lex/scanner.h"
#include "support/text.h"
#include "support/writer.h"
#include "vm/opcodes.h"

namespace check {
namespace {

using assembler::Instruction;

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

// The line as the author wrote it, its numbers' digits as written, with
// single blanks between the words.
void sourceForm(std::string& out, const Instruction& line, const Operands& where) {
  const assembler::Arg& arg = line.OpArg;
  out.assign(line.OpCode);
  auto word = [&](std::string_view w) { out.append(" ").append(w); };
  if (arg.Sym) word(*arg.Sym);
  if (arg.Size) word(where.SizeText);
  if (arg.Flag) word(where.FlagText);
  if (arg.Selector) word(*arg.Selector);
  if (arg.Desc) word(*arg.Desc);
}

// One line of a menu block as the disassembler reads it back: HALT when
// `halt`, else a display or match line with its two texts; nothing when the
// bytes at `offset` are no such line.
struct blockLine {
  std::size_t size = 0;
  std::string text;
};

std::optional<blockLine> readBlockLine(std::string_view block, std::size_t offset, bool halt) {
  dis::Reading found[dis::kMaxReadings];
  const std::size_t n = dis::ReadAt(block, offset, found);
  for (std::size_t i = 0; i < n; ++i) {
    const dis::Reading& r = found[i];
    if (!r.MenuLine || (r.Opcode == vm::HALT) != halt) continue;
    blockLine line{r.End - r.Offset, std::string(dis::Mnemonic(r.Opcode))};
    if (!halt) {
      for (std::string_view text : {r.First, r.Second}) {
        line.text.append(" ").append(text.empty() ? std::string_view("''") : text);
      }
    }
    return line;
  }
  return std::nullopt;
}

}  // namespace

Lister::Lister(RowSink& rows, std::vector<Diagnostic>& diagnostics, const Context& context)
    : rows_(rows),
      diagnostics_(diagnostics),
      context_(context),
      source_(context.Text),
      translating_(context.Flags != nullptr) {}

void Lister::Take(const Instruction& line, const Operands& where) {
  sourceForm(text_, line, where);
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
    diagnostics_.push_back(ExplainLine(n.error(), line, where, errorAt(line, where, n.error())));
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
    warn(Warning::DroppedOperand, where.LeftOutAt,
         support::Concat("operand ", Quoted(*where.LeftOut), " is not written to the bytecode"));
  }
  if (translating_) return;
  // The operand that -f would look up, written as a name: without a table it
  // goes out as a symbol operand.
  const assembler::Arg& arg = line.OpArg;
  if (opcode == vm::CATCH && arg.Sym && !arg.Size && arg.Selector) {
    warn(Warning::FlagName, where.Selector,
         support::Concat("flag name ", Quoted(*arg.Selector),
                         " has no translation without -f; it is written as a symbol"));
  } else if (opcode == vm::CROAK && arg.Sym) {
    warn(Warning::FlagName, where.Sym,
         support::Concat("flag name ", Quoted(*arg.Sym),
                         " has no translation without -f; it is written as a symbol"));
  }
}

void Lister::entry(const Instruction& line, const Operands& where) {
  // A refused entry must leave the batch as it was, as if the line were not
  // there. The batcher checks an entry before it keeps any of it, but opens
  // a batch even for one it refuses: one that no entry opened is dropped.
  const bool open = !entryAt_.empty();
  support::StringWriter unused;
  support::Result<std::size_t> added = batcher_.MenuAdd(unused, line.OpCode, line.OpArg);
  if (!added) {
    if (!open) batcher_ = assembler::Batcher();
    diagnostics_.push_back(
        ExplainLine(added.error(), line, where, errorAt(line, where, added.error())));
    return;
  }
  entryAt_.push_back(where.Mnemonic);
  // The operands in their line's order: the fields are kept by kind.
  const assembler::Arg& arg = line.OpArg;
  std::array<std::size_t, 5> at{};
  std::array<std::string_view, 5> operands;
  std::size_t n = 0;
  auto add = [&](std::size_t offset, std::string_view word) {
    std::size_t k = n++;
    for (; k > 0 && at[k - 1] > offset; --k) {
      at[k] = at[k - 1];
      operands[k] = operands[k - 1];
    }
    at[k] = offset;
    operands[k] = word;
  };
  if (arg.Sym) add(where.Sym, *arg.Sym);
  if (arg.Size) add(where.Size, where.SizeText);
  if (arg.Flag) add(where.Flag, where.FlagText);
  if (arg.Selector) add(where.Selector, *arg.Selector);
  if (arg.Desc) add(where.Desc, *arg.Desc);
  Row row;
  row.What = Row::Kind::MenuEntry;
  row.SourceOffset = where.Mnemonic;
  row.ByteOffset = total_;
  row.Text = text_;
  row.Translated = where.Translated;
  row.Mnemonic = line.OpCode;
  row.Operands = std::span<const std::string_view>(operands.data(), n);
  rows_.Take(row);
  warnEntry(line, where);
  warnNumbers(line, where, true);
}

void Lister::warnEntry(const Instruction& line, const Operands& where) {
  const assembler::Arg& arg = line.OpArg;
  // A display text of two words reads as choice and display, the number
  // before them being dropped.
  if (arg.Desc && arg.Size) {
    warn(
        Warning::SplitDisplay, where.Selector,
        support::Concat("display text ", Quoted(support::Concat(*arg.Selector, " ", *arg.Desc)),
                        " is split by a blank: ", Quoted(*arg.Selector), " becomes the choice and ",
                        Quoted(where.SizeText), " is not written; join its words with '_'"))
        .Fixes.push_back(Replace(where.Selector, where.Desc + arg.Desc->size() - where.Selector,
                                 support::Concat(*arg.Selector, "_", *arg.Desc)));
    if (arg.Flag) {
      warn(Warning::DroppedOperand, where.Flag,
           support::Concat("operand ", Quoted(where.FlagText), " is not written to the bytecode"));
    }
  } else {
    warnDropped(line, where, true);
  }
  std::string taken;
  std::size_t takenAt = 0;
  std::size_t written = 0;  // the choice's length as written
  if (arg.Desc) {
    taken.assign(*arg.Selector);
    takenAt = where.Selector;
    written = arg.Selector->size();
  } else if (arg.Size) {
    taken = support::Decimal(*arg.Size);
    takenAt = where.Size;
    written = where.SizeText.size();
  } else {
    taken.assign(*arg.Sym);
    takenAt = where.Sym;
    written = arg.Sym->size();
  }
  const auto [first, fresh] = choices_.try_emplace(taken, takenAt);
  if (fresh) return;
  Diagnostic& d =
      warn(Warning::DuplicateChoice, takenAt,
           support::Concat("choice ", Quoted(taken),
                           " is taken twice in this menu; only its first entry can be chosen"));
  d.Notes.push_back({In::Source, first->second, "first taken here"});
  std::vector<std::string> texts;
  for (const auto& c : choices_) texts.push_back(c.first);
  d.Fixes.push_back(Replace(takenAt, written, NextFreeChoice(taken, texts)));
}

void Lister::closeBatch(std::size_t at) {
  support::StringWriter out;
  support::Result<std::size_t> block = batcher_.MenuExit(out);
  const std::vector<std::size_t> entryAt = std::exchange(entryAt_, {});
  // A fresh map, not a cleared one, whose buckets a long batch would leave
  // to be cleared again at each short batch after it.
  choices_ = decltype(choices_)();
  if (!block || out.data.empty()) return;
  std::string summary = "menu block of ";
  support::AppendUint(summary, entryAt.size());
  summary.append(entryAt.size() == 1 ? " entry" : " entries");
  Row row;
  row.What = Row::Kind::MenuBlock;
  row.SourceOffset = at;
  row.ByteOffset = total_;
  row.Text = summary;
  rows_.Take(row);
  blockLines(out.data, entryAt, at);
  total_ += out.data.size();
}

// The block's lines: a display line per entry, HALT, a match line per
// entry, each under the entry that made it.
void Lister::blockLines(std::string_view block, const std::vector<std::size_t>& entryAt,
                        std::size_t at) {
  std::size_t offset = 0;
  auto line = [&](bool halt, std::size_t from) {
    std::optional<blockLine> read = readBlockLine(block, offset, halt);
    if (!read) return false;
    Row row;
    row.What = Row::Kind::MenuLine;
    row.SourceOffset = from;
    row.ByteOffset = total_ + offset;
    row.Bytes = block.substr(offset, read->size);
    row.Text = read->text;
    rows_.Take(row);
    offset += read->size;
    return true;
  };
  bool whole = true;
  for (std::size_t from : entryAt) whole = whole && line(false, from);
  whole = whole && line(true, at);
  for (std::size_t from : entryAt) whole = whole && line(false, from);
  if (whole && offset == block.size()) return;
  // Bytes that do not read as the block's lines are shown as they are.
  Row rest;
  rest.What = Row::Kind::MenuLine;
  rest.SourceOffset = at;
  rest.ByteOffset = total_ + offset;
  rest.Bytes = block.substr(offset);
  rows_.Take(rest);
}

bool Lister::hexAt(const Instruction& line, const Operands& where, std::size_t offset) const {
  const assembler::Arg& arg = line.OpArg;
  auto glued = [&](const std::optional<std::string_view>& sym, std::size_t symAt) {
    return sym && symAt == offset + 1 && ((*sym)[0] == 'x');
  };
  return glued(arg.Selector, where.Selector) || glued(arg.Desc, where.Desc);
}

void Lister::warnDropped(const Instruction& line, const Operands& where, bool menu) {
  const assembler::Arg& arg = line.OpArg;
  const assembler::FieldSet present = assembler::FieldsOf(arg);
  const assembler::FieldSet dropped =
      menu ? static_cast<assembler::FieldSet>(present & ~assembler::EntryFieldsOf(arg))
           : assembler::ShapeOf(*vm::OpcodeIndex(line.OpCode), arg).Dropped;
  auto hexPart = [&](std::size_t offset) {
    return (arg.Size && where.SizeText == "0" && offset == where.Size + 1 &&
            hexAt(line, where, where.Size)) ||
           (arg.Flag && where.FlagText == "0" && offset == where.Flag + 1 &&
            hexAt(line, where, where.Flag));
  };
  auto check = [&](assembler::Field f, std::size_t offset, std::string_view written) {
    if ((dropped & assembler::Bit(f)) == 0 || hexPart(offset)) return;
    warn(Warning::DroppedOperand, offset,
         support::Concat("operand ", Quoted(written), " is not written to the bytecode"));
  };
  if (arg.Sym) check(assembler::Field::Sym, where.Sym, *arg.Sym);
  if (arg.Size) check(assembler::Field::Size, where.Size, where.SizeText);
  if (arg.Flag) check(assembler::Field::Flag, where.Flag, where.FlagText);
  if (arg.Selector) check(assembler::Field::Selector, where.Selector, *arg.Selector);
  if (arg.Desc) check(assembler::Field::Desc, where.Desc, *arg.Desc);
}

void Lister::warnNumbers(const Instruction& line, const Operands& where, bool menuText) {
  const assembler::Arg& arg = line.OpArg;
  auto hex = [&](std::string_view digits, std::size_t offset) {
    if (digits != "0" || !hexAt(line, where, offset)) return false;
    // The word glued to the 0, up to what ends a word for both grammars.
    std::size_t end = offset + 1;
    while (end < source_.size() && !lex::IsBlank(source_[end]) && !lex::IsLineEnd(source_[end]) &&
           !lex::IsCommentStart(source_[end])) {
      ++end;
    }
    const std::string_view rest = source_.substr(offset + 1, end - offset - 1);
    Diagnostic& d = warn(Warning::Hexadecimal, offset,
                         support::Concat(Quoted(support::Concat("0", rest)),
                                         " is not a number: hexadecimal is not read, so this is "
                                         "the number 0 and the symbol ",
                                         Quoted(rest)));
    if (std::optional<std::string> decimal = DecimalOfHex(rest)) {
      d.Fixes.push_back(Replace(offset, rest.size() + 1, *decimal));
    }
    return true;
  };
  auto octal = [&](std::string_view digits, std::uint32_t value, std::size_t offset) {
    if (digits.size() < 2 || digits[0] != '0') return;
    warn(Warning::LeadingZero, offset,
         support::Concat("number ", Quoted(digits), " has a leading zero and is read in base 8 as ",
                         support::Decimal(value)))
        .Fixes.push_back(Replace(offset, digits.size(), WithoutLeadingZeros(digits)));
  };
  const bool sizeHex = arg.Size && hex(where.SizeText, where.Size);
  if (arg.Flag) hex(where.FlagText, where.Flag);
  if (arg.Size) octal(where.SizeText, *arg.Size, where.Size);
  if (arg.Flag) octal(where.FlagText, *arg.Flag, where.Flag);
  if (!arg.Size || menuText || sizeHex) return;
  const assembler::Shape shape = assembler::ShapeOf(*vm::OpcodeIndex(line.OpCode), arg);
  if (!shape.Writes(assembler::Field::Size, assembler::OperandKind::SizeText)) return;
  warn(Warning::NumberAsText, where.Size,
       support::Concat("number ", Quoted(where.SizeText), " is written as the text \"",
                       support::Decimal(*arg.Size), "\", not as a number"));
}

void Lister::Error(std::size_t offset, const support::Error& error) {
  diagnostics_.push_back(ExplainRead(error, offset, context_));
}

Diagnostic& Lister::warn(Warning name, std::size_t offset, std::string message) {
  diagnostics_.push_back(Diagnostic::Warn(name, offset, std::move(message)));
  return diagnostics_.back();
}

void Lister::Finish(std::size_t end) { closeBatch(end); }

}  // namespace check
