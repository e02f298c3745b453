// The values a log record carries beside its message: texts, signed and
// unsigned integers and byte lists, passed as key, value, key, value...
// Values only view their data; a record is written before the call returns.
//
//   logger.Debugf("loaded", {"path", path, "records", count,
//                            "magic", logging::Value::Bytes(head)});
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace logging {

class Value {
 public:
  Value(const char* text) : v_(std::string_view(text != nullptr ? text : "")) {}  // NOLINT
  Value(std::string_view text) : v_(text) {}                                      // NOLINT
  Value(const std::string& text) : v_(std::string_view(text)) {}                  // NOLINT
  template <std::signed_integral T>
  Value(T number) : v_(static_cast<std::int64_t>(number)) {}  // NOLINT
  template <std::unsigned_integral T>
  Value(T number) : v_(static_cast<std::uint64_t>(number)) {}  // NOLINT

  // A byte list; rendered as lower-case hexadecimal.
  static Value Bytes(std::span<const std::uint8_t> bytes) { return Value(bytes); }

  // The text, when this value is one.
  std::optional<std::string_view> Text() const;
  // Appends the plain form: a text unchanged, a number in decimal, a byte
  // list in hexadecimal when `hexBytes`, else its bytes as they stand.
  void AppendTo(std::string& out, bool hexBytes) const;

 private:
  explicit Value(std::span<const std::uint8_t> bytes) : v_(bytes) {}

  std::variant<std::string_view, std::int64_t, std::uint64_t, std::span<const std::uint8_t>> v_;
};

using Values = std::initializer_list<Value>;

// What a ...Ctxf call passes along: values looked up by key, of which the
// logger adds the texts found under its context keys to the record.
class Context {
 public:
  virtual ~Context() = default;
  virtual std::optional<Value> Lookup(std::string_view key) const = 0;
};

}  // namespace logging
