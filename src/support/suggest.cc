// Restricted edit distance (optimal string alignment) over three rows.
#include "support/suggest.h"

#include <algorithm>
#include <vector>

namespace support {

// Here last[j] holds the distance from the first i - 1 characters of `a` to the first j of `b`,
// and before[j] the row above that.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, change});
      // A swap adds one to the distance before both pairs: "MOEV" to "MOVE" costs 1, not 2
      // changes.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // Afterwards `row` holds the oldest values, all overwritten on the next pass, and `last` the
    // newest.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::optional<std::string_view> Nearest(std::string_view word,
                                        std::span<const std::string_view> known) {
  // One character allows 0 edits, so only an exact match passes.
  const std::size_t allowed = std::min<std::size_t>(word.size() <= 4 ? 1 : 2, word.size() - 1);
  if (word.empty()) return std::nullopt;
  std::optional<std::string_view> best;
  std::size_t bestDistance = allowed + 1;
  for (std::string_view name : known) {
    // Lengths alone can rule a name out.
    const std::size_t gap =
        name.size() > word.size() ? name.size() - word.size() : word.size() - name.size();
    // The distance is at least the gap, so a skipped name could not win.
    if (gap >= bestDistance) continue;
    const std::size_t d = EditDistance(word, name);
    if (d < bestDistance) {
      best = name;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace support
