// Display texts, the words a menu shows: which word of a line is one, so
// that a message about a character in it can say that display texts are
// ASCII; and a menu entry as the machine shows it.
//
//   check::DisplayTextAt("DOWN menu 1 café", 15);  // "café"
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace check {

// The display text of `line` that holds the byte at `at`, when that byte is
// outside ASCII and the word is the line's display text: the last word of
// a menu entry (DOWN target choice DISPLAY, UP choice DISPLAY) or the first
// operand of MOUT, MNEXT and MPREV. Nothing otherwise.
std::optional<std::string_view> DisplayTextAt(std::string_view line, std::size_t at);

// A menu entry as the machine shows it: its choice, its display text and
// where choosing it leads (Leads followed by Target: "down to " and a
// node, or "up" and nothing), from the entry's mnemonic and its operands in
// the order they stand in its line.
//
//   check::ChoiceOf("DOWN", {"account", "1", "my_account"});
//   // { "1", "my_account", "down to ", "account" }
struct MenuChoice {
  std::string_view Choice, Display;
  std::string_view Leads, Target;
};
MenuChoice ChoiceOf(std::string_view mnemonic, std::span<const std::string_view> operands);

}  // namespace check
