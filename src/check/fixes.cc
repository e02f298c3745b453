// Fix builders. Every text they make is read back by the same grammar as
// the rest of the line: a number in plain decimal digits, a display text
// in word characters joined by '_'.
#include "check/fixes.h"

#include <algorithm>
#include <cstdint>

#include "check/explain.h"
#include "lex/scanner.h"
#include "support/text.h"

namespace check {
namespace {

// Compares the exact text, so an entry "07" does not make "7" taken.
bool taken(std::span<const std::string> all, std::string_view text) {
  return std::find(all.begin(), all.end(), text) != all.end();
}

}  // namespace

Fix Replace(std::size_t offset, std::size_t length, std::string text, std::string title) {
  // The title has to be built before the next line moves `text` away. Quoted may escape or cut it,
  // while the fix carries it whole.
  if (title.empty()) title = support::Concat("Write ", Quoted(text));
  return Fix{In::Source, offset, length, std::move(text), std::move(title), true};
}

std::string WithoutLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  // No digit but 0, or no digits at all: one zero stands for the number.
  if (first == std::string_view::npos) return "0";
  return std::string(digits.substr(first));
}

std::optional<std::string> DecimalOfHex(std::string_view rest) {
  // Nine characters are the x and eight digits, so `value` cannot overflow; a lone "x" has no
  // digits and is refused.
  if (rest.size() < 2 || (rest[0] != 'x' && rest[0] != 'X') || rest.size() > 9) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : rest.substr(1)) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) return std::nullopt;
    // "x1F" goes 1, then 1 * 16 + 15 = 31.
    value = value * 16 + static_cast<std::uint64_t>(v);
  }
  if (value > 0xffffffffu) return std::nullopt;
  return support::UintText(value);
}

std::string Joined(std::string_view words) {
  std::string out;
  bool gap = false;
  for (char c : words) {
    if (lex::IsBlank(c)) {
      // A gap counts only once a word is out, and its '_' waits for the next word, so blanks at
      // either end leave nothing: " a  b " gives "a_b".
      gap = !out.empty();
      continue;
    }
    if (gap) out.push_back('_');
    gap = false;
    out.push_back(c);
  }
  return out;
}

std::string NextFreeChoice(std::string_view choice, std::span<const std::string> all) {
  // At most nine digits are counted up as a number; longer ones get a suffix like any other text.
  const bool number = !choice.empty() && choice.size() < 10 &&
                      std::all_of(choice.begin(), choice.end(), lex::IsDigit);
  if (number) {
    std::uint64_t n = 0;
    for (char c : choice) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    std::string next;
    // Counts up before the first test, so `choice` itself is not offered: "1" with "1" and "2"
    // taken gives "3".
    do next = support::UintText(++n);
    while (taken(all, next));
    return next;
  }
  // Ends because `all` is finite: "a" with "a" and "a2" taken gives "a3".
  for (std::uint64_t k = 2;; ++k) {
    std::string next = support::Concat(choice, support::UintText(k));
    if (!taken(all, next)) return next;
  }
}

}  // namespace check
