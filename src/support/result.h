// Errors as values: an Error says what went wrong as data (its kind, where,
// the offending text and the values its message shows), a Status is "ok or
// an Error", and a Result<T> is "a T or an Error". The first error of a run
// is passed up unchanged to the driver, which prints its Message(); another
// tool can read the fields and word them its own way.
//
//   support::Result<Asm> parsed = parseSource("file", text);
//   if (!parsed) return parsed.error();
//   use(*parsed);
//
//   const support::ErrorFields& f = parsed.error().Fields();  // f.Line, f.Column, f.Text
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace support {

// What an error is about. The fields each kind fills, beyond the place
// (Source, and Offset, Line and Column when Positioned):
//
//   kind                    Text              Detail            Field / Value
//   Other                   the message
//   Syntax                  the message
//   InvalidInput            the sample
//   UnexpectedToken         token, or <EOF>   what was expected
//   TooManyIterations       what is repeated                    Value: the limit
//   NumberConversion        the digits        the reason        Field: Arg.Size ...
//                                                              Reason: a NumberFault
//   StringTooBig                                                Value: bytes
//   NoEncoding              mnemonic          Arg text form
//   UnknownMenuInstruction  mnemonic
//   MenuNeedsChoice         mnemonic          Arg text form
//   MenuNumberBeforeSymbols mnemonic          Arg text form
//   TargetOnlyForDown       mnemonic
//   OpenFailed, ReadFailed,                   the cause         Value: errno
//   WriteFailed             (Source: the path)
//   FlagSyntax              (Line, Column)    the reason        Value: the record's line
//                                                              Reason: a CsvFault
//   FlagNotEnoughFields                                         Value: the record
//   FlagNotNumeric          the value
//   FlagBelowMinimum        the value                           Value: the minimum
//   UnknownFlag             the name
//   OptionSyntax            the argument
//   OptionUndefined,        the option's name
//   OptionNeedsValue
enum class ErrorKind : std::uint8_t {
  Other,
  Syntax,
  InvalidInput,
  UnexpectedToken,
  TooManyIterations,
  NumberConversion,
  StringTooBig,
  NoEncoding,
  UnknownMenuInstruction,
  MenuNeedsChoice,
  MenuNumberBeforeSymbols,
  TargetOnlyForDown,
  OpenFailed,
  ReadFailed,
  WriteFailed,
  FlagSyntax,
  FlagNotEnoughFields,
  FlagNotNumeric,
  FlagBelowMinimum,
  UnknownFlag,
  OptionSyntax,
  OptionUndefined,
  OptionNeedsValue,
};

struct ErrorFields {
  std::string Source;       // the source name ("file", "preprocessor") or a file's path
  bool Positioned = false;  // Offset, Line and Column name a place in Source
  std::size_t Offset = 0;   // bytes from the start of the text
  std::size_t Line = 0;     // from 1
  std::size_t Column = 0;   // from 1, in characters
  std::string Text;         // the offending text
  std::string Detail;       // a second text: what was expected, a reason, a cause
  std::string_view Field;   // the record field a number was read for; static text
  std::uint64_t Value = 0;  // the number the message shows
  // Why, as the package that made the error tells its reasons apart (the
  // value of its own enum, such as support::NumberFault); Detail words it.
  std::uint8_t Reason = 0;
};

class Error {
 public:
  // An error whose whole message is `message`, of kind Other.
  explicit Error(std::string message);
  Error(ErrorKind kind, ErrorFields fields);
  Error(const Error& other);
  Error& operator=(const Error& other);
  Error(Error&&) noexcept = default;
  Error& operator=(Error&&) noexcept = default;
  ~Error();

  ErrorKind Kind() const { return rep_->kind; }
  const ErrorFields& Fields() const { return rep_->fields; }
  // Places the error at a text position; what its message shows is unchanged
  // unless its kind shows a place.
  void Locate(std::string_view source, std::size_t offset, std::size_t line, std::size_t column);

  // The text the user is shown: "name:line:column: " and the Description for
  // the kinds that show their place, the Description alone for the others.
  const std::string& Message() const;
  // The message without its place.
  std::string Description() const;

 private:
  // Behind a pointer: an error is made only on failure, and a Result or
  // Status that holds a pointer stays small on the paths that succeed.
  struct rep {
    ErrorKind kind;
    ErrorFields fields;
    mutable std::optional<std::string> message;  // made on first use
  };
  std::unique_ptr<rep> rep_;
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
