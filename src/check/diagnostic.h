// A diagnostic as asm-list shows it: a level, a place in the source or in the
// flag table, its words, the name of a warning, and notes that point at a
// second place or carry a suggestion, and the fixes an editor can apply. Named warnings can be
// turned off or into errors one by one.
//
//   check::Diagnostic d = check::Diagnostic::Warn(check::Warning::LeadingZero, at, "...");
//   d.Notes.push_back({check::In::Source, first, "first used here"});
//   policy.Apply(d);  // false: the warning is off
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace check {

// The file a place lies in: the source being listed, or the flag table.
enum class In : std::uint8_t { Source, Table };

struct Note {
  In File = In::Source;
  std::size_t Offset = 0;
  std::string Message;
};

// An edit that mends what a diagnostic is about: the bytes [Offset,
// Offset + Length) of File become Text. Title says it to the author;
// Preferred marks the one fix that is plainly what was meant.
struct Fix {
  In File = In::Source;
  std::size_t Offset = 0;
  std::size_t Length = 0;
  std::string Text;
  std::string Title;
  bool Preferred = true;
};

// The warnings, each with the name that -W, -Wno- and -Werror= take.
enum class Warning : std::uint8_t {
  DroppedOperand,
  LeadingZero,
  NumberAsText,
  FlagName,
  Hexadecimal,
  SplitDisplay,
  DuplicateChoice,
  IgnoredRecord,
  AsmCommandLine,
  DuplicateFlag,
  UnusableFlag,
  FlagValue,
};

// The one table of warnings: a row per Warning, in its order, with whether
// it is on before any -W option and one line on what it catches, as
// --list-warnings prints them.
struct WarningRow {
  Warning Id;
  std::string_view Name;
  bool OnByDefault;
  std::string_view Catches;
};

inline constexpr WarningRow kWarnings[] = {
    {Warning::DroppedOperand, "dropped-operand", true,
     "an operand that the encoding of its line does not write"},
    {Warning::LeadingZero, "leading-zero", true, "a number with a leading 0, read in base 8"},
    {Warning::NumberAsText, "number-as-text", true,
     "a number that goes out as its decimal text, not as a number"},
    {Warning::FlagName, "flag-name", true, "without -f, a flag name where -f would translate one"},
    {Warning::Hexadecimal, "hexadecimal", true, "0x40 and the like, read as 0 and a symbol"},
    {Warning::SplitDisplay, "split-display", true, "a menu entry whose display text is two words"},
    {Warning::DuplicateChoice, "duplicate-choice", true, "a choice taken twice in one menu"},
    {Warning::IgnoredRecord, "ignored-record", true,
     "a flag table record meant as a flag record but ignored"},
    {Warning::AsmCommandLine, "asm-command-line", true,
     "an option after the source, which asm ignores"},
    {Warning::DuplicateFlag, "duplicate-flag", true,
     "a flag name given twice in the flag table; the later value is used"},
    {Warning::UnusableFlag, "unusable-flag", true,
     "a flag name that no source line can use as an operand"},
    {Warning::FlagValue, "flag-value", true,
     "a flag value that asm reads as another number or cannot read"},
};

constexpr bool warningRowsInOrder() {
  for (std::size_t i = 0; i < std::size(kWarnings); ++i) {
    if (static_cast<std::size_t>(kWarnings[i].Id) != i || kWarnings[i].Catches.empty()) {
      return false;
    }
  }
  return true;
}
static_assert(warningRowsInOrder(), "one row per warning, in the order of Warning");

inline constexpr auto kWarningNames = [] {
  std::array<std::string_view, std::size(kWarnings)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kWarnings[i].Name;
  return names;
}();

inline std::string_view NameOf(Warning w) { return kWarningNames[static_cast<std::size_t>(w)]; }
std::optional<Warning> WarningNamed(std::string_view name);

struct Diagnostic {
  enum class Level : std::uint8_t { Error, Warning };
  Level Severity = Level::Error;
  In File = In::Source;
  std::size_t Offset = 0;  // byte offset in the file as read
  bool Positioned = true;  // false: about the whole file (it could not be read)
  std::string Message;
  bool ShowLine = true;         // false: the line would only show noise (bytecode)
  std::optional<Warning> Name;  // set for warnings, kept when one becomes an error
  std::vector<Note> Notes;
  std::vector<Fix> Fixes;  // the first is the likeliest

  static Diagnostic Error(std::size_t offset, std::string message, In file = In::Source) {
    return {Level::Error, file, offset, true, std::move(message), true, std::nullopt, {}, {}};
  }
  static Diagnostic Warn(Warning name, std::size_t offset, std::string message,
                         In file = In::Source) {
    return {Level::Warning, file, offset, true, std::move(message), true, name, {}, {}};
  }
};

// Each warning as a line of NAME, "on" or "off" by default, and what it
// catches, in aligned columns.
void AppendWarningList(std::string& out);

// Which warnings are shown and which count as errors, from -W options read
// in command-line order, the last word on a warning winning.
class WarningPolicy {
 public:
  WarningPolicy();
  // Takes the word after -W: "NAME", "no-NAME", "error", "error=NAME",
  // "no-error=NAME". False for a word that names no warning.
  bool Set(std::string_view word);
  // Drops a warning that is off (false) and makes one that counts as an
  // error an error.
  bool Apply(Diagnostic& d) const;

 private:
  std::array<bool, kWarningNames.size()> off_{};
  std::array<std::optional<bool>, kWarningNames.size()> error_{};
  bool allErrors_ = false;
};

}  // namespace check
