// Small text builders used on hot paths instead of printf or iostreams: they
// append to a caller's std::string and never allocate beyond its growth.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace support {

namespace internal {

// "00" to "99": two digits per division, as every line prints numbers.
struct digitPairTable {
  char text[200];
};
constexpr digitPairTable makeDigitPairs() {
  digitPairTable pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs.text[2 * i] = static_cast<char>('0' + i / 10);
    pairs.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
inline constexpr digitPairTable digitPairs = makeDigitPairs();

// Writes `value` in decimal so that it ends just before `end`; returns its
// first digit. 20 bytes before `end` hold any value.
inline char* decimalBefore(char* end, std::uint64_t value) {
  while (value >= 100) {
    const std::uint64_t pair = value % 100;
    value /= 100;
    end -= 2;
    end[0] = digitPairs.text[2 * pair];
    end[1] = digitPairs.text[2 * pair + 1];
  }
  if (value < 10) {
    *--end = static_cast<char>('0' + value);
    return end;
  }
  end -= 2;
  end[0] = digitPairs.text[2 * value];
  end[1] = digitPairs.text[2 * value + 1];
  return end;
}

}  // namespace internal

// Copies `piece` to `to` and returns the end of the copy. Most pieces of
// our texts are a few bytes, for which a call of memcpy costs more than the
// copy: up to 16 bytes go as two overlapping words, which touch only the
// piece's bytes. An empty view may have no data, which memcpy must not get.
inline char* CopyBytes(char* to, std::string_view piece) {
  const std::size_t n = piece.size();
  const char* from = piece.data();
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
  return to + n;
}

// Appends `value` in decimal, without sign or leading zeros ("0" for zero).
inline void AppendUint(std::string& out, std::uint64_t value) {
  char digits[20];
  char* const end = digits + sizeof digits;
  const char* first = internal::decimalBefore(end, value);
  out.append(first, static_cast<std::size_t>(end - first));
}

// Appends `bytes` as lower-case hex pairs with a blank between them
// ("00 06 03"), as the listings show bytecode; sized once and filled in
// place, as a listing writes every byte so.
inline void AppendHexBytes(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (bytes.empty()) return;
  const std::size_t at = out.size();
  out.resize(at + 3 * bytes.size() - 1, ' ');
  char* to = out.data() + at;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    to[0] = kHex[b >> 4];
    to[1] = kHex[b & 0xf];
    to += 3;
  }
}

// Appends a byte offset as the listings show it: "0x" and at least four
// lower-case hex digits ("0x0012", "0x1c2a5").
inline void AppendHexOffset(std::string& out, std::uint64_t offset) {
  static constexpr char kHex[] = "0123456789abcdef";
  char digits[16];
  int n = 0;
  do {
    digits[n++] = kHex[offset & 0xf];
    offset >>= 4;
  } while (offset != 0);
  out.append("0x");
  for (int pad = n; pad < 4; ++pad) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

// The decimal digits of a number, held in place, for building texts from
// pieces: log.Line("wrote ", Decimal(n), " bytes").
class Decimal {
 public:
  explicit Decimal(std::uint64_t value)
      : first_(static_cast<unsigned char>(internal::decimalBefore(digits_ + sizeof digits_, value) -
                                          digits_)) {}
  operator std::string_view() const {  // NOLINT: a piece of text by design
    return std::string_view(digits_ + first_, sizeof digits_ - first_);
  }

 private:
  char digits_[20];
  unsigned char first_;
};

inline std::string UintText(std::uint64_t value) {
  std::string out;
  AppendUint(out, value);
  return out;
}

// Joins pieces into one new string; a convenience for cold paths (errors).
template <typename... Pieces>
std::string Concat(const Pieces&... pieces) {
  std::string out;
  (out.append(std::string_view(pieces)), ...);
  return out;
}

}  // namespace support
