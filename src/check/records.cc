// The flag table's records checked as a source's operands will meet them: a
// name given twice (the later record's value is the one used), a name that
// no operand reads as one word, and a value that the assembler reads as
// another number or not at all, since it reads the value where the name
// stood.
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "check/explain.h"
#include "check/table.h"
#include "lex/scanner.h"
#include "support/numbers.h"
#include "support/text.h"

namespace check {
namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// Why no CATCH or CROAK line can name the flag `name`, or nothing. An
// operand is the one token that the flag preprocessor's scanner reads
// there, and an operand of digits is a number, never looked up.
std::optional<std::string> unusable(std::string_view name) {
  if (name.empty()) return std::string("the flag name is empty: no operand can name it");
  lex::Scanner<lex::NumberRule::DigitLed> scanner("", name);
  const lex::Lexeme token = scanner.Scan();
  const bool whole = token.Text.size() == name.size();
  if (whole && token.Kind == lex::Sym) return std::nullopt;
  const std::string shown = Quoted(name);
  if (whole && token.Kind == lex::Number) {
    if (!support::ParseInt64(name)) return std::nullopt;
    return support::Concat("flag name ", shown,
                           " cannot be used: an operand of digits is a number, not a flag name");
  }
  if (token.Kind == lex::Ident) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(lex::IsCapital(c) ? c - 'A' + 'a' : c);
    std::string message = support::Concat(
        "flag name ", shown, " cannot be used: a capital letter starts a mnemonic, not an operand");
    if (!unusable(lower)) message.append(support::Concat("; write ", Quoted(lower)));
    return message;
  }
  if (name.find(kByteOrderMark) != std::string_view::npos) {
    return support::Concat("flag name ", shown,
                           " cannot be used: it holds a byte-order mark; remove the mark");
  }
  return support::Concat("flag name ", shown,
                         " cannot be used: an operand is one word of letters, digits and _");
}

// What the assembler makes of `value` where a source line holds it, when
// that is not the number the table holds, or nothing.
std::optional<std::string> misread(std::string_view value) {
  const bool sign = value.starts_with('+');
  const bool octal = value.size() > 1 && value[0] == '0';
  if (sign) {
    return support::Concat("flag value ", Quoted(value),
                           " cannot stand in a source line, which holds no sign; write ",
                           Quoted(value.substr(1)));
  }
  support::Result<std::uint64_t> read =
      support::ParseUnsigned(value, std::numeric_limits<std::uint32_t>::max());
  if (!octal && read) return std::nullopt;
  const std::string shown = Quoted(value);
  if (!read && support::NumberFaultOf(read.error()) == support::NumberFault::Syntax) {
    const std::size_t bad = value.find_first_of("89");
    return support::Concat("flag value ", shown,
                           " has a leading 0, so asm reads it in base 8, where ",
                           value.substr(bad, 1), " is not a digit; write it without leading zeros");
  }
  if (!read) {
    return support::Concat("flag value ", shown,
                           " is above 4294967295, the largest number a CATCH or CROAK line holds");
  }
  return support::Concat("flag value ", shown, " has a leading 0, so asm reads it in base 8, as ",
                         support::Decimal(*read), "; write it without leading zeros");
}

}  // namespace

// The record index kept as a flag map's value: its bytes as they stand.
std::string_view Table::indexText(const std::size_t& index) {
  return std::string_view(reinterpret_cast<const char*>(&index), sizeof index);
}

std::size_t Table::lastOf(std::string_view name) const {
  std::size_t index = 0;
  if (std::optional<std::string_view> v = last_.Find(name))
    std::memcpy(&index, v->data(), sizeof index);
  return index;
}

void Table::indexRecords(std::vector<Diagnostic>& diagnostics) {
  last_ = {};
  for (std::size_t i = 0; i < flags_.size(); ++i) last_.Append(flags_[i].Name, indexText(i));
  last_.Index();
  // The records of each name given more than once, in file order: few, so
  // that a table without repeats costs no map of its own.
  std::unordered_map<std::string_view, std::vector<std::size_t>> repeated;
  if (last_.size() < flags_.size()) {
    for (std::size_t i = 0; i < flags_.size(); ++i) {
      if (lastOf(flags_[i].Name) != i) repeated.try_emplace(flags_[i].Name);
    }
    for (std::size_t i = 0; i < flags_.size(); ++i) {
      auto it = repeated.find(flags_[i].Name);
      if (it != repeated.end()) it->second.push_back(i);
    }
  }
  for (std::size_t i = 0; i < flags_.size(); ++i) {
    const assembler::LoadNotes::Flag& f = flags_[i];
    const std::size_t last = lastOf(f.Name);
    const std::vector<std::size_t>* all = nullptr;
    if (!repeated.empty()) {
      auto it = repeated.find(f.Name);
      if (it != repeated.end()) all = &it->second;
    }
    if (all == nullptr || all->front() == i) {
      if (std::optional<std::string> why = unusable(f.Name)) {
        diagnostics.push_back(Diagnostic::Warn(Warning::UnusableFlag, lineOffset(f.Line, 1),
                                               std::move(*why), In::Table));
      }
    } else {
      const std::size_t first = all->front();
      const std::size_t previous = *(std::lower_bound(all->begin(), all->end(), i) - 1);
      std::string message =
          support::Concat("flag ", Quoted(f.Name), " is defined again: ", Quoted(f.Value),
                          " replaces ", Quoted(flags_[previous].Value));
      if (last != i) {
        message.append(
            support::Concat(", and is replaced in turn on line ",
                            support::Decimal(static_cast<std::uint64_t>(flags_[last].Line))));
      }
      Diagnostic d =
          Diagnostic::Warn(Warning::DuplicateFlag, lineOffset(f.Line, 1), message, In::Table);
      d.Notes.push_back({In::Table, lineOffset(flags_[first].Line, 1),
                         support::Concat(Quoted(f.Name), " is first defined here, as ",
                                         Quoted(flags_[first].Value))});
      diagnostics.push_back(std::move(d));
    }
    if (last != i) continue;
    if (std::optional<std::string> why = misread(f.Value)) {
      diagnostics.push_back(
          Diagnostic::Warn(Warning::FlagValue, lineOffset(f.Line, 2), std::move(*why), In::Table));
    }
  }
}

}  // namespace check
