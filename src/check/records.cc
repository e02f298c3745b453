// The flag table's records checked as a source's operands will meet them: a
// name given twice (the later record's value is the one used), a name that
// no operand reads as one word, and a value that the assembler reads as
// another number or not at all, since it reads the value where the name
// stood.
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
  const std::string shown = Quoted(name);
  if (whole && (token.Kind == lex::Sym || token.Kind == lex::Number)) {
    if (!support::ParseInt64(name)) return std::nullopt;
    return support::Concat("flag name ", shown,
                           " cannot be used: an operand of digits is a number, not a flag name");
  }
  if (token.Kind == lex::Ident) {
    std::string lower(name);
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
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
  const std::string shown = Quoted(value);
  if (value.starts_with('+')) {
    return support::Concat("flag value ", shown,
                           " cannot stand in a source line, which holds no sign; write ",
                           Quoted(value.substr(1)));
  }
  support::Result<std::uint64_t> read =
      support::ParseUnsigned(value, std::numeric_limits<std::uint32_t>::max());
  const bool octal = value.size() > 1 && value[0] == '0';
  if (!read && read.error().Fields().Detail == "invalid syntax") {
    const std::size_t bad = value.find_first_of("89");
    return support::Concat("flag value ", shown,
                           " has a leading 0, so asm reads it in base 8, where ",
                           value.substr(bad, 1), " is not a digit; write it without leading zeros");
  }
  if (!read) {
    return support::Concat("flag value ", shown,
                           " is above 4294967295, the largest number a CATCH or CROAK line holds");
  }
  if (octal) {
    return support::Concat("flag value ", shown, " has a leading 0, so asm reads it in base 8, as ",
                           support::Decimal(*read), "; write it without leading zeros");
  }
  return std::nullopt;
}

}  // namespace

void Table::checkRecords(std::vector<Diagnostic>& diagnostics) const {
  // For each name, its first record and the last one read so far.
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> seen;
  std::unordered_map<std::string_view, std::size_t> last;  // the record that counts
  for (std::size_t i = 0; i < flags_.size(); ++i) last[flags_[i].Name] = i;
  for (std::size_t i = 0; i < flags_.size(); ++i) {
    const assembler::LoadNotes::Flag& f = flags_[i];
    auto [it, added] = seen.try_emplace(f.Name, i, i);
    const bool counts = last[f.Name] == i;
    if (added) {
      if (std::optional<std::string> why = unusable(f.Name)) {
        diagnostics.push_back(Diagnostic::Warn(Warning::UnusableFlag, lineOffset(f.Line, 1),
                                               std::move(*why), In::Table));
      }
    } else {
      const assembler::LoadNotes::Flag& firstRecord = flags_[it->second.first];
      const assembler::LoadNotes::Flag& previous = flags_[it->second.second];
      it->second.second = i;
      std::string message =
          support::Concat("flag ", Quoted(f.Name), " is defined again: ", Quoted(f.Value),
                          " replaces ", Quoted(previous.Value));
      if (!counts) {
        message.append(support::Concat(
            ", and is replaced in turn on line ",
            support::Decimal(static_cast<std::uint64_t>(flags_[last[f.Name]].Line))));
      }
      Diagnostic d =
          Diagnostic::Warn(Warning::DuplicateFlag, lineOffset(f.Line, 1), message, In::Table);
      d.Notes.push_back({In::Table, lineOffset(firstRecord.Line, 1),
                         support::Concat(Quoted(f.Name), " is first defined here, as ",
                                         Quoted(firstRecord.Value))});
      diagnostics.push_back(std::move(d));
    }
    if (!counts) continue;
    if (std::optional<std::string> why = misread(f.Value)) {
      diagnostics.push_back(
          Diagnostic::Warn(Warning::FlagValue, lineOffset(f.Line, 2), std::move(*why), In::Table));
    }
  }
}

}  // namespace check
