// Errors as values: an Error holds the final message text, a Status is "ok or
// an Error", and a Result<T> is "a T or an Error". The first error of a run is
// passed up unchanged to the driver, which prints it.
//
//   support::Result<Asm> parsed = parseSource("file", text);
//   if (!parsed) return parsed.error();
//   use(*parsed);
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace support {

class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design
  static Status Ok() { return Status(); }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const& { return *error_; }
  Error&& error() && { return std::move(*error_); }

 private:
  std::optional<Error> error_;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}      // NOLINT
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const& { return std::get<1>(v_); }
  Error&& error() && { return std::get<1>(std::move(v_)); }
  Status status() const { return ok() ? Status::Ok() : Status(error()); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace support

// Returns from the enclosing function when `expr` (a Status) holds an error.
#define SUPPORT_RETURN_IF_ERROR(expr)            \
  do {                                           \
    ::support::Status support_status_ = (expr);  \
    if (!support_status_.ok()) {                 \
      return std::move(support_status_).error(); \
    }                                            \
  } while (0)
