// "Did you mean": the known name nearest to a misspelt one, by the number of
// letters put in, taken out, changed or swapped with their neighbour.
//
//   support::Nearest("MOEV", {"MOVE", "LOAD"});  // "MOVE"
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace support {

// Edits between `a` and `b`: insertions, deletions, substitutions and swaps
// of two adjacent characters, each counting one.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The name of `known` closest to `word`, when it is close enough to be what
// was meant: one edit for words of up to four characters, two for longer
// ones, and never as many as the word has characters. The first of equally
// close names wins.
std::optional<std::string_view> Nearest(std::string_view word,
                                        std::span<const std::string_view> known);

}  // namespace support
