// Small text builders used on hot paths instead of printf or iostreams: they
// append to a caller's std::string and never allocate beyond its growth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace support {

// Appends `value` in decimal, without sign or leading zeros ("0" for zero).
inline void AppendUint(std::string& out, std::uint64_t value) {
  char digits[20];
  char* const end = digits + sizeof digits;
  char* first = end;
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.append(first, static_cast<std::size_t>(end - first));
}

// The decimal digits of a number, held in place, for building texts from
// pieces: Progress().Line("wrote ", Decimal(n), " bytes").
class Decimal {
 public:
  explicit Decimal(std::uint64_t value) {
    char* const end = digits_ + sizeof digits_;
    char* first = end;
    do {
      *--first = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    first_ = static_cast<unsigned char>(first - digits_);
  }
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
