// The cutting: offsets from which the rest reads to a goal, marked in a
// bitset from the goal back, then a walk forward through marked offsets.
#include "dis/cutting.h"

#include <cstdint>
#include <vector>

#include "lex/scanner.h"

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
  std::size_t ends[kMaxReadings];
  for (std::size_t p = goal; p-- > 0;) {
    if (!OpcodeAt(bytes, p)) continue;
    const std::size_t n = EndsAt(bytes, p, ends);
    for (std::size_t i = 0; i < n; ++i) {
      if (ends[i] <= goal && good.get(ends[i])) {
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
  std::size_t ends[kMaxReadings];
  for (std::size_t p = 0; p < bytes.size(); ++p) {
    if (!reached.get(p)) continue;
    last = p;
    const std::size_t n = EndsAt(bytes, p, ends);
    for (std::size_t i = 0; i < n; ++i) reached.set(ends[i]);
  }
  if (reached.get(bytes.size())) last = bytes.size();
  return last;
}

// Whether a number operand can follow the operands of `line`: after none,
// or after a symbol (CATCH sym 9 1).
bool numberSlotAfter(std::string_view bytes, const Reading& line) {
  std::size_t at = line.Offset + 2;
  if (at == line.End) return true;
  at += std::size_t{1} + static_cast<unsigned char>(bytes[at]);
  return at == line.End && lex::IsSymText(bytes.substr(line.Offset + 3, at - line.Offset - 3));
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
  // The readings of this offset and of the one before, whose chosen one is
  // the last instruction: it is copied once, at the end.
  Reading readings[2][kMaxReadings];
  const Reading* last = nullptr;
  std::size_t p = 0;
  for (std::size_t turn = 0; p < goal; turn ^= 1) {
    Reading(&found)[kMaxReadings] = readings[turn];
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
    last = chosen;
    p = chosen->End;
  }
  if (last != nullptr) result.Last = *last;
  result.Stop = p;
  result.Complete = p == bytes.size();
  return result;
}

Failure WhyNot(std::string_view bytes, std::size_t at, const std::optional<Reading>& last) {
  Failure f;
  f.Offset = at;
  // A length byte right after an instruction that runs past the end is
  // more likely an operand of that instruction than a broken opcode.
  if (last && last->End == at && at < bytes.size()) {
    const std::size_t n = static_cast<unsigned char>(bytes[at]);
    const std::size_t left = bytes.size() - at - 1;
    if (n > left) {
      f.Why = Stop::PastEnd;
      f.Line = *last;
      f.Asked = n;
      f.Left = left;
      return f;
    }
    // So is one that counts the bytes of a number written too wide, as a
    // 64-bit value or with leading zero bytes, where a number can stand.
    const std::string_view operand = bytes.substr(at + 1, n);
    if (numberSlotAfter(bytes, *last) && n >= 2 && n <= 8 && (n > 4 || operand[0] == '\0') &&
        !lex::IsSymText(operand) && !IsNumberText(operand)) {
      f.Why = Stop::BadNumber;
      f.Line = *last;
      f.Asked = n;
      f.Found = operand;
      return f;
    }
  }
  f.Why = Stop::NoOpcode;
  f.Found = bytes.substr(at, 2);
  return f;
}

}  // namespace dis
