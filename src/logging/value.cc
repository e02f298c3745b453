// Plain text forms of log values.
#include "logging/value.h"

#include "support/text.h"

namespace logging {

// A number or byte list gives nullopt, and argsToString then leaves that context value out of the
// record.
std::optional<std::string_view> Value::Text() const {
  if (const auto* text = std::get_if<std::string_view>(&v_)) return *text;
  return std::nullopt;
}

void Value::AppendTo(std::string& out, bool hexBytes) const {
  if (const auto* text = std::get_if<std::string_view>(&v_)) {
    out.append(*text);
    return;
  }
  if (const auto* n = std::get_if<std::int64_t>(&v_)) {
    // The magnitude in unsigned arithmetic, so that the lowest value negates.
    std::uint64_t magnitude = static_cast<std::uint64_t>(*n);
    if (*n < 0) {
      out.push_back('-');
      // Two's complement negation: -5 is held as 2^64-5, its complement is 4, and adding 1 gives
      // 5.
      magnitude = ~magnitude + 1;
    }
    support::AppendUint(out, magnitude);
    return;
  }
  if (const auto* n = std::get_if<std::uint64_t>(&v_)) {
    support::AppendUint(out, *n);
    return;
  }
  // Only the byte list is left here; an alternative added to the variant needs its own branch
  // above, or std::get throws.
  const auto& bytes = std::get<std::span<const std::uint8_t>>(v_);
  if (!hexBytes) {
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::uint8_t b : bytes) {
    // High nibble first, so 0x0a gives "0a".
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xf]);
  }
}

}  // namespace logging
