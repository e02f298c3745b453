// Reading a menu entry from the operands of its line, and flushing batches.
#include "asm/batcher.h"

#include <optional>
#include <string>

#include "support/text.h"

namespace assembler {
namespace {

struct entryTexts {
  std::string_view choice;
  std::string_view display;
  std::string_view target;
};

}  // namespace

FieldSet EntryFieldsOf(const Arg& arg) {
  if (arg.Desc) {
    if (!arg.Sym) return 0;
    return static_cast<FieldSet>(Bit(Field::Sym) | Bit(Field::Selector) | Bit(Field::Desc));
  }
  if (arg.Size) {
    if (!arg.Selector) return 0;
    return static_cast<FieldSet>(Bit(Field::Size) | Bit(Field::Selector) |
                                 (arg.Sym ? Bit(Field::Sym) : 0));
  }
  if (!arg.Sym || !arg.Selector) return 0;
  return static_cast<FieldSet>(Bit(Field::Sym) | Bit(Field::Selector));
}

namespace {

// The entry's texts by the form EntryFieldsOf picks: three symbols (target,
// choice, display), a number choice with its display and an optional target
// before it, or two symbols (choice, display). `digits` holds the text of a
// number choice.
std::optional<entryTexts> readEntry(const Arg& arg, std::string& digits) {
  const FieldSet fields = EntryFieldsOf(arg);
  if (fields == 0) return std::nullopt;
  if ((fields & Bit(Field::Desc)) != 0) return entryTexts{*arg.Selector, *arg.Desc, *arg.Sym};
  if ((fields & Bit(Field::Size)) != 0) {
    support::AppendUint(digits, *arg.Size);
    return entryTexts{digits, *arg.Selector, arg.Sym.value_or(std::string_view())};
  }
  return entryTexts{*arg.Sym, *arg.Selector, {}};
}

support::Error noEntry(std::string_view code, const Arg& arg) {
  support::ErrorFields f;
  f.Text.assign(code);
  arg.AppendText(f.Detail);
  // With a Desc the choice and display are there; what is missing is the
  // symbol before the number, without which no form fits.
  return support::Error(
      arg.Desc ? support::ErrorKind::MenuNumberBeforeSymbols : support::ErrorKind::MenuNeedsChoice,
      std::move(f));
}

}  // namespace

// Entries are written when the batch closes, so `w` is not used here.
support::Result<std::size_t> Batcher::MenuAdd(support::Writer& /*w*/, std::string_view code,
                                              const Arg& arg) {
  inMenu_ = true;
  std::string digits;  // ten digits at most: no allocation
  std::optional<entryTexts> entry = readEntry(arg, digits);
  if (!entry) {
    // A line such as "FOO" is better told apart as an unknown mnemonic than
    // as an entry short of operands.
    if (menu::lookupBatchCode(code) == 0) {
      return menu::UnknownMenuInstruction(code);
    }
    return noEntry(code, arg);
  }
  if (log_ != nullptr) {
    log_->Line("menu processor add ", code, " '", entry->choice, "' '", entry->display, "' '",
               entry->target, "'");
  }
  SUPPORT_RETURN_IF_ERROR(menuProcessor_.Add(code, entry->choice, entry->display, entry->target));
  return std::size_t{0};
}

support::Result<std::size_t> Batcher::flush(support::Writer& w) {
  inMenu_ = false;
  std::string block = menuProcessor_.ToLines();
  menuProcessor_.Clear();
  return w.Write(block);
}

}  // namespace assembler
