// Warning names, their list, and the -W switches.
#include "check/diagnostic.h"

#include <algorithm>

namespace check {

// The index found doubles as the enum value, which holds because a static_assert in the header
// keeps kWarnings in the order of Warning. The match is exact, so case and length count.
std::optional<Warning> WarningNamed(std::string_view name) {
  for (std::size_t i = 0; i < kWarningNames.size(); ++i) {
    if (kWarningNames[i] == name) return static_cast<Warning>(i);
  }
  return std::nullopt;
}

WarningPolicy::WarningPolicy() {
  // error_ stays without values here, so each warning follows allErrors_ until an option names it.
  for (const WarningRow& row : kWarnings) off_[static_cast<std::size_t>(row.Id)] = !row.OnByDefault;
}

void AppendWarningList(std::string& out) {
  std::size_t width = 0;
  for (const WarningRow& row : kWarnings) width = std::max(width, row.Name.size());
  for (const WarningRow& row : kWarnings) {
    out.append(row.Name);
    // width is the longest name, so the subtraction cannot wrap below zero.
    out.append(width + 2 - row.Name.size(), ' ');
    out.append(row.OnByDefault ? "on   " : "off  ");
    out.append(row.Catches);
    out.push_back('\n');
  }
}

bool WarningPolicy::Set(std::string_view word) {
  if (word == "error") {
    allErrors_ = true;
    return true;
  }
  if (word == "no-error") {
    allErrors_ = false;
    return true;
  }
  bool on = true;
  bool error = false;
  // "no-error=" must be tried before "no-", or "no-error=flag-name" would be looked up as
  // "error=flag-name" and refused.
  if (word.starts_with("error=")) {
    error = true;
    word.remove_prefix(6);
  } else if (word.starts_with("no-error=")) {
    error = true;
    on = false;
    word.remove_prefix(9);
  } else if (word.starts_with("no-")) {
    on = false;
    word.remove_prefix(3);
  }
  std::optional<Warning> w = WarningNamed(word);
  if (!w) return false;
  const auto i = static_cast<std::size_t>(*w);
  if (!error) {
    off_[i] = !on;
    return true;
  }
  // A stored answer outranks allErrors_ in Apply, so after "no-error=flag-name" a later "error"
  // leaves flag-name a warning.
  error_[i] = on;
  // -Werror=NAME also turns the warning on, as compilers do.
  if (on) off_[i] = false;
  return true;
}

bool WarningPolicy::Apply(Diagnostic& d) const {
  if (d.Severity != Diagnostic::Level::Warning || !d.Name) return true;
  const auto i = static_cast<std::size_t>(*d.Name);
  if (off_[i]) return false;
  if (error_[i].value_or(allErrors_)) d.Severity = Diagnostic::Level::Error;
  return true;
}

}  // namespace check
