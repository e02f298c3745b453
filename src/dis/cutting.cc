// The cutting: offsets from which the rest reads to a goal, marked in a
// bitset from the goal back, then a walk forward through marked offsets.
#include "dis/cutting.h"

#include <cstdint>
#include <vector>

#include "support/text.h"

namespace dis {
namespace {

class bits {
 public:
  explicit bits(std::size_t n) : words_(n / 64 + 1, 0) {}
  bool get(std::size_t i) const { return (words_[i / 64] >> (i % 64) & 1u) != 0; }
  void set(std::size_t i) { words_[i / 64] |= std::uint64_t{1} << (i % 64); }
  void clear() { words_.assign(words_.size(), 0); }

 private:
  std::vector<std::uint64_t> words_;
};

// Marks every offset before `goal` from which instructions lead exactly to
// `goal`.
void markLeadingTo(std::string_view bytes, std::size_t goal, bits& good) {
  good.set(goal);
  Reading found[kMaxReadings];
  for (std::size_t p = goal; p-- > 0;) {
    const std::size_t n = ReadAt(bytes, p, found);
    for (std::size_t i = 0; i < n; ++i) {
      if (found[i].End <= goal && good.get(found[i].End)) {
        good.set(p);
        break;
      }
    }
  }
}

// The furthest offset that instructions read from the start reach.
std::size_t furthest(std::string_view bytes) {
  bits reached(bytes.size());
  reached.set(0);
  std::size_t last = 0;
  Reading found[kMaxReadings];
  for (std::size_t p = 0; p < bytes.size(); ++p) {
    if (!reached.get(p)) continue;
    last = p;
    const std::size_t n = ReadAt(bytes, p, found);
    for (std::size_t i = 0; i < n; ++i) reached.set(found[i].End);
  }
  if (reached.get(bytes.size())) last = bytes.size();
  return last;
}

void appendFound(std::string& out, std::string_view bytes, std::size_t at) {
  if (at + 1 < bytes.size()) {
    AppendHex(out, bytes.substr(at, 2));
    return;
  }
  AppendHex(out, bytes.substr(at, 1));
  out.append(" and the end");
}

}  // namespace

CutResult Cut(std::string_view bytes, LineSink& lines) {
  CutResult result;
  bits good(bytes.size());
  markLeadingTo(bytes, bytes.size(), good);
  std::size_t goal = bytes.size();
  if (!good.get(0)) {
    goal = furthest(bytes);
    good.clear();
    markLeadingTo(bytes, goal, good);
  }
  Reading found[kMaxReadings];
  std::size_t p = 0;
  while (p < goal) {
    const std::size_t n = ReadAt(bytes, p, found);
    const Reading* chosen = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
      const Reading& r = found[i];
      if (r.End > goal || !good.get(r.End)) continue;
      if (chosen == nullptr || (r.Plain && !chosen->Plain)) chosen = &r;
      if (chosen->Plain) break;
    }
    const Reading* other = nullptr;
    for (std::size_t i = 0; i < n && other == nullptr; ++i) {
      const Reading& r = found[i];
      if (r.End <= goal && r.End != chosen->End && good.get(r.End)) other = &r;
    }
    if (other != nullptr && !lines.Note(Ambiguity{p, chosen->End, other->End})) break;
    if (!lines.Take(*chosen)) break;
    result.Last = *chosen;
    p = chosen->End;
  }
  result.Stop = p;
  result.Complete = p == bytes.size();
  return result;
}

std::string WhyNot(std::string_view bytes, std::size_t at, const std::optional<Reading>& last) {
  std::string out;
  // A length byte right after an instruction that runs past the end is
  // more likely an operand of that instruction than a broken opcode.
  if (last && last->End == at && at < bytes.size()) {
    const std::size_t n = static_cast<unsigned char>(bytes[at]);
    const std::size_t left = bytes.size() - at - 1;
    if (n > left) {
      out.append("an operand of ").append(Mnemonic(last->Opcode)).append(" at ");
      AppendOffset(out, last->Offset);
      out.append(" runs past the end: its length byte ");
      AppendHex(out, bytes.substr(at, 1));
      out.append(" asks for ");
      support::AppendUint(out, n);
      out.append(n == 1 ? " byte, " : " bytes, ");
      support::AppendUint(out, left);
      out.append(left == 1 ? " is left" : " are left");
      return out;
    }
  }
  out.append("expected an opcode (00 00 to 00 0c), found ");
  appendFound(out, bytes, at);
  return out;
}

}  // namespace dis
