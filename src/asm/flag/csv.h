// Reader of comma-separated records for the flag translation file: records
// end at a line feed outside quotes, empty lines are skipped, fields may be
// quoted ("a ""b"", c" holds a "b", c), nothing is trimmed and fields per
// record may vary. The file is read through a 4096-byte buffer.
//
//   csvReader reader(fd, path);  // takes the descriptor, closes it when done
//   for (;;) {
//     support::Result<bool> more = reader.Next();
//     if (!more) return more.error();
//     if (!*more) break;
//     use(reader.Fields());
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace assembler {

// Why a record's quotes do not read; an error of kind FlagSyntax holds it as
// its Reason.
enum class CsvFault : std::uint8_t {
  BareQuote,        // a double quote inside a field that it does not begin
  ExtraneousQuote,  // a quoted field not closed by a quote before a comma or the line end
};

// The words of a fault, as the error's message ends.
std::string_view CsvFaultText(CsvFault fault);

// The fault of a FlagSyntax error.
inline CsvFault CsvFaultOf(const support::Error& error) {
  return static_cast<CsvFault>(error.Fields().Reason);
}

// Where field `field` (from 0) of the record that starts `text` begins, as
// the reader cuts it, when the fields before it are plain (no quote, no
// line end); nothing otherwise.
std::optional<std::size_t> PlainFieldStart(std::string_view text, std::size_t field);

class csvReader {
 public:
  // Takes ownership of the open descriptor `fd`; `path` names the file in
  // read errors and must outlive the reader.
  csvReader(int fd, std::string_view path);
  // Reads the records of `text`, which must outlive the reader, as if it
  // were the file `path`.
  csvReader(std::string_view text, std::string_view path);
  ~csvReader();
  csvReader(const csvReader&) = delete;
  csvReader& operator=(const csvReader&) = delete;

  // Reads the next record: true when there is one, false at the end of the
  // file, or the read or syntax error that stopped it.
  support::Result<bool> Next();
  // The fields of the record just read; valid until the next call of Next.
  std::span<const std::string_view> Fields() const {
    return std::span<const std::string_view>(fields_.data(), count_);
  }
  // The file line, from 1, on which the record just read (or being read when
  // Next failed) began.
  int RecordLine() const { return recordLine_; }

 private:
  // Where a field's bytes are: in line_ while it can be cut from the line
  // as it stands, in record_ once it had to be rebuilt (a doubled quote) or
  // its line is about to be replaced.
  struct span {
    std::size_t at, size;
    bool inRecord;
  };

  support::Result<bool> readLine();
  support::Status fill();
  void addField(std::size_t at, std::size_t size, bool inRecord) {
    if (count_ == spans_.size()) spans_.resize(2 * count_);
    spans_[count_++] = span{at, size, inRecord};
  }
  void ownFields();
  support::Error syntaxError(int line, std::size_t column, CsvFault fault) const;

  int fd_;  // -1 when reading text_
  std::string_view text_;
  std::string_view path_;
  // The physical line being parsed, its line feed included (none at the end
  // of the file), with a CR before the line feed already dropped. A view into
  // buffer_ when the line lies within it, else into lineCopy_.
  std::string_view line_;
  int lineNo_ = 0;
  int recordLine_ = 0;
  std::string lineCopy_;
  // The fields of the current record: the first count_ of spans_, and of
  // fields_ once the record is complete. Both only grow, so that adding a
  // field is a store and not a call.
  std::string record_;
  std::vector<span> spans_;
  std::vector<std::string_view> fields_;
  std::size_t count_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  char buffer_[4096];
};

}  // namespace assembler
