// The words of every error message, made from the error's fields in this one
// place. Texts that users and scripts match on are fixed here; a tool that
// words its diagnostics differently reads the fields instead.
#include "support/quote.h"
#include "support/result.h"
#include "support/text.h"

namespace support {
namespace {

// Kinds whose message starts with "name:line:column: ".
bool showsPlace(ErrorKind kind) {
  // Message asks this before it writes the place. FlagSyntax is among the kinds that answer false
  // because its own words already hold line and column.
  switch (kind) {
    case ErrorKind::Syntax:
    case ErrorKind::InvalidInput:
    case ErrorKind::UnexpectedToken:
    case ErrorKind::TooManyIterations:
      return true;
    case ErrorKind::Other:
    case ErrorKind::NumberConversion:
    case ErrorKind::StringTooBig:
    case ErrorKind::NoEncoding:
    case ErrorKind::UnknownMenuInstruction:
    case ErrorKind::MenuNeedsChoice:
    case ErrorKind::MenuNumberBeforeSymbols:
    case ErrorKind::TargetOnlyForDown:
    case ErrorKind::OpenFailed:
    case ErrorKind::ReadFailed:
    case ErrorKind::WriteFailed:
    case ErrorKind::FlagSyntax:
    case ErrorKind::FlagNotEnoughFields:
    case ErrorKind::FlagNotNumeric:
    case ErrorKind::FlagBelowMinimum:
    case ErrorKind::UnknownFlag:
    case ErrorKind::OptionSyntax:
    case ErrorKind::OptionUndefined:
    case ErrorKind::OptionNeedsValue:
      return false;
  }
  // Reached only by a value that is none of the enumerators.
  return false;
}

// Appends the words of one kind without the "name:line:column: " prefix, which Message adds. The
// meaning of Text, Detail and Value depends on the kind, so whoever makes an error must fill the
// fields that its case here reads.
void describe(std::string& out, ErrorKind kind, const ErrorFields& f) {
  switch (kind) {
    case ErrorKind::Other:
    case ErrorKind::Syntax:
      out.append(f.Text);
      return;
    case ErrorKind::InvalidInput:
      out.append("invalid input text ");
      AppendQuoted(out, f.Text);
      return;
    case ErrorKind::UnexpectedToken:
      out.append("unexpected token ");
      AppendQuoted(out, f.Text);
      // Detail names what was expected; when it is empty the whole parenthesis is left out.
      if (!f.Detail.empty()) out.append(" (expected ").append(f.Detail).append(")");
      return;
    case ErrorKind::TooManyIterations:
      out.append("too many iterations of ").append(f.Text).append(" (> ");
      AppendUint(out, f.Value);
      out.push_back(')');
      return;
    case ErrorKind::NumberConversion:
      // The routine's name is part of the text that users have seen.
      if (!f.Field.empty()) out.append(f.Field).append(": ");
      out.append("ParseUnsigned: parsing ");
      AppendQuoted(out, f.Text);
      out.append(": ").append(f.Detail);
      return;
    case ErrorKind::StringTooBig:
      out.append("string size ");
      AppendUint(out, f.Value);
      out.append(" too big");
      return;
    case ErrorKind::NoEncoding:
      out.append("no encoding for ").append(f.Text).append(" ").append(f.Detail);
      return;
    case ErrorKind::UnknownMenuInstruction:
      out.append("unknown menu instruction: ").append(f.Text);
      return;
    case ErrorKind::MenuNeedsChoice:
      out.append("menu entry ").append(f.Text).append(" needs a choice and a display text: ");
      out.append(f.Detail);
      return;
    case ErrorKind::MenuNumberBeforeSymbols:
      out.append("menu entry ").append(f.Text);
      out.append(" cannot take a number followed by two symbols: ").append(f.Detail);
      return;
    case ErrorKind::TargetOnlyForDown:
      out.append("target is only valid for DOWN");
      return;
    // For the three file kinds the path is in Source, and Detail is the cause.
    case ErrorKind::OpenFailed:
      out.append("open ").append(f.Source).append(": ").append(f.Detail);
      return;
    case ErrorKind::ReadFailed:
      out.append("read ").append(f.Source).append(": ").append(f.Detail);
      return;
    case ErrorKind::WriteFailed:
      out.append("write ").append(f.Source).append(": ").append(f.Detail);
      return;
    case ErrorKind::FlagSyntax:
      if (f.Value != f.Line) {
        out.append("record on line ");
        AppendUint(out, f.Value);
        out.append("; ");
      }
      out.append("parse error on line ");
      AppendUint(out, f.Line);
      out.append(", column ");
      AppendUint(out, f.Column);
      out.append(": ").append(f.Detail);
      return;
    case ErrorKind::FlagNotEnoughFields:
      out.append("Not enough fields for flag setting in line ");
      AppendUint(out, f.Value);
      return;
    case ErrorKind::FlagNotNumeric:
      out.append("Flag translation value must be numeric");
      return;
    // Value holds the minimum itself, not the value that was refused.
    case ErrorKind::FlagBelowMinimum:
      out.append("Minimum flag value is FLAG_USERSTART (");
      AppendUint(out, f.Value);
      out.push_back(')');
      return;
    case ErrorKind::UnknownFlag:
      out.append("no flag registered under key: ").append(f.Text);
      return;
    // Detail is not printed here, though CommandLine::problem reads it to tell an unwanted value
    // from a malformed option.
    case ErrorKind::OptionSyntax:
      out.append("bad flag syntax: ").append(f.Text);
      return;
    // Text is the bare name, so one dash is written even when the user typed two; the argument as
    // typed is in Detail.
    case ErrorKind::OptionUndefined:
      out.append("flag provided but not defined: -").append(f.Text);
      return;
    case ErrorKind::OptionNeedsValue:
      out.append("flag needs an argument: -").append(f.Text);
      return;
  }
}

}  // namespace

Error::Error(std::string message) : rep_(std::make_unique<rep>()) {
  rep_->kind = ErrorKind::Other;
  rep_->fields.Text = std::move(message);
}

// The cached message starts empty, and the first call of Message builds it.
Error::Error(ErrorKind kind, ErrorFields fields)
    : rep_(std::make_unique<rep>(rep{kind, std::move(fields), std::nullopt})) {}

// Each Error owns its rep, so a copy duplicates it along with any message already built, and a
// later Locate on one does not change the other. A null rep_ is copied as null.
Error::Error(const Error& other)
    : rep_(other.rep_ ? std::make_unique<rep>(*other.rep_) : nullptr) {}

Error& Error::operator=(const Error& other) {
  // The new rep is made before the old one is released, so a failed allocation leaves this error
  // as it was.
  if (this != &other) rep_ = other.rep_ ? std::make_unique<rep>(*other.rep_) : nullptr;
  return *this;
}

Error::~Error() = default;

// Gives the error its place, replacing an earlier one. It needs a rep_ that is not null and leaves
// kind, Text and Detail alone.
void Error::Locate(std::string_view source, std::size_t offset, std::size_t line,
                   std::size_t column) {
  ErrorFields& f = rep_->fields;
  f.Source.assign(source);
  f.Positioned = true;
  f.Offset = offset;
  f.Line = line;
  f.Column = column;
  // Without this, an error whose Message was read before would go on showing the text without its
  // new place. References that Message returned earlier end here.
  rep_->message.reset();
}

// Built anew at each call and free of the place prefix, even for an error that has been located.
std::string Error::Description() const {
  std::string out;
  describe(out, rep_->kind, rep_->fields);
  return out;
}

const std::string& Error::Message() const {
  if (rep_->message) return *rep_->message;
  const ErrorFields& f = rep_->fields;
  std::string out;
  if (showsPlace(rep_->kind) && f.Positioned) {
    out.append(f.Source).push_back(':');
    AppendUint(out, f.Line);
    out.push_back(':');
    AppendUint(out, f.Column);
    out.append(": ");
  }
  describe(out, rep_->kind, f);
  rep_->message = std::move(out);
  return *rep_->message;
}

}  // namespace support
