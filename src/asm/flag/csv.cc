// The comma-separated reader works a physical line at a time: a line is
// found with memchr in the read buffer (gathered across refills when it runs
// past the buffer's end), and fields are cut from it; a quoted field that
// holds a line end pulls in the next line.
#include "asm/flag/csv.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "support/text.h"
#include "support/writer.h"

namespace assembler {
namespace {

// The index of the first comma or double quote in text[at, end), or end.
// Eight bytes at a time: fields are short, and a library search per field
// costs more in calls than it saves.
std::size_t findSeparatorOrQuote(const char* text, std::size_t at, std::size_t end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    for (; end - at >= 8; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text + at, sizeof word);
      std::uint64_t comma = word ^ (kOnes * ',');
      std::uint64_t quote = word ^ (kOnes * '"');
      // The lowest byte flagged is the first zero byte of either: the
      // borrow can only flag bytes above a real zero.
      std::uint64_t found =
          ((comma - kOnes) & ~comma & kHighs) | ((quote - kOnes) & ~quote & kHighs);
      if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found) / 8);
    }
  }
  while (at < end && text[at] != ',' && text[at] != '"') ++at;
  return at;
}

}  // namespace

csvReader::csvReader(int fd, std::string_view path) : fd_(fd), path_(path) {
  record_.reserve(256);
  spans_.resize(8);
  fields_.resize(8);
}

csvReader::csvReader(std::string_view text, std::string_view path) : csvReader(-1, path) {
  text_ = text;
}

csvReader::~csvReader() {
  // Nothing was written, so a failed close loses nothing.
  if (fd_ >= 0) (void)::close(fd_);
}

support::Status csvReader::fill() {
  pos_ = 0;
  end_ = 0;
  if (fd_ < 0) {
    end_ = std::min(text_.size(), sizeof buffer_);
    std::memcpy(buffer_, text_.data(), end_);
    text_.remove_prefix(end_);
    eof_ = end_ == 0;
    return support::Status::Ok();
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n < 0) {
      if (errno == EINTR) continue;
      return support::SystemError("read", path_, errno);
    }
    if (n == 0) eof_ = true;
    end_ = static_cast<std::size_t>(n);
    return support::Status::Ok();
  }
}

support::Result<bool> csvReader::readLine() {
  lineCopy_.clear();
  bool copying = false;
  for (;;) {
    if (pos_ == end_) {
      if (!eof_) SUPPORT_RETURN_IF_ERROR(fill());
      if (pos_ == end_) break;  // the file has ended
    }
    char* start = buffer_ + pos_;
    std::size_t avail = end_ - pos_;
    auto* lf = static_cast<char*>(std::memchr(start, '\n', avail));
    if (lf == nullptr) {
      lineCopy_.append(start, avail);
      copying = true;
      pos_ = end_;
      continue;
    }
    std::size_t n = static_cast<std::size_t>(lf - start) + 1;
    pos_ += n;
    ++lineNo_;
    if (!copying) {
      // CR LF becomes LF; the buffer is ours to change.
      if (n >= 2 && start[n - 2] == '\r') {
        start[n - 2] = '\n';
        --n;
      }
      line_ = std::string_view(start, n);
      return true;
    }
    lineCopy_.append(start, n);
    if (lineCopy_.size() >= 2 && lineCopy_[lineCopy_.size() - 2] == '\r') {
      lineCopy_.erase(lineCopy_.size() - 2, 1);
    }
    line_ = lineCopy_;
    return true;
  }
  // A last line without a line feed; a CR that ends the file is dropped.
  if (!lineCopy_.empty() && lineCopy_.back() == '\r') lineCopy_.pop_back();
  if (lineCopy_.empty()) return false;
  ++lineNo_;
  line_ = lineCopy_;
  return true;
}

std::optional<std::size_t> PlainFieldStart(std::string_view text, std::size_t field) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < field; ++k) {
    const std::size_t comma = text.find_first_of(",\n\"", at);
    if (comma == std::string_view::npos || text[comma] != ',') return std::nullopt;
    at = comma + 1;
  }
  return at;
}

std::string_view CsvFaultText(CsvFault fault) {
  switch (fault) {
    case CsvFault::BareQuote:
      return "bare \" in non-quoted-field";
    case CsvFault::ExtraneousQuote:
      return "extraneous or missing \" in quoted-field";
  }
  return "extraneous or missing \" in quoted-field";
}

support::Error csvReader::syntaxError(int recordLine, std::size_t column, CsvFault fault) const {
  support::ErrorFields f;
  f.Source.assign(path_);
  f.Line = static_cast<std::size_t>(lineNo_);
  f.Column = column;
  f.Value = static_cast<std::uint64_t>(recordLine);
  f.Detail.assign(CsvFaultText(fault));
  f.Reason = static_cast<std::uint8_t>(fault);
  return support::Error(support::ErrorKind::FlagSyntax, std::move(f));
}

// Copies the fields still in line_ into record_, before line_ is replaced.
void csvReader::ownFields() {
  for (std::size_t i = 0; i < count_; ++i) {
    span& f = spans_[i];
    if (f.inRecord) continue;
    std::size_t at = record_.size();
    record_.append(line_.data() + f.at, f.size);
    f = {at, f.size, true};
  }
}

support::Result<bool> csvReader::Next() {
  record_.clear();
  count_ = 0;
  // Empty lines where a record would begin yield nothing.
  do {
    support::Result<bool> got = readLine();
    if (!got) return std::move(got).error();
    if (!*got) return false;
  } while (line_ == "\n");

  const int recordLine = lineNo_;
  recordLine_ = recordLine;
  std::size_t at = 0;  // index into line_ of the field being read
  // The end of the line's text, before its line feed.
  std::size_t content = line_.size() - (line_.ends_with('\n') ? 1 : 0);
  bool more = true;
  while (more) {
    if (at == content || line_[at] != '"') {
      std::size_t stop = findSeparatorOrQuote(line_.data(), at, content);
      if (stop < content && line_[stop] == '"') {
        return syntaxError(recordLine, stop + 1, CsvFault::BareQuote);
      }
      addField(at, stop - at, false);
      more = stop < content;
      at = stop + 1;
      continue;
    }
    ++at;  // the opening quote
    std::size_t start = at;
    bool inRecord = false;
    std::size_t recordAt = 0;
    for (;;) {
      std::size_t quote = line_.find('"', at);
      if (quote == std::string_view::npos) {
        // The field runs on past this line; keep what the line holds.
        if (!inRecord) {
          ownFields();
          recordAt = record_.size();
          inRecord = true;
          at = start;
        } else if (std::any_of(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(count_),
                               [](const span& f) { return !f.inRecord; })) {
          // Other fields must not land inside this one: move it behind them.
          std::size_t n = record_.size() - recordAt;
          ownFields();
          record_.append(record_, recordAt, n);
          recordAt = record_.size() - n;
        }
        record_.append(line_.data() + at, line_.size() - at);
        std::size_t endColumn = line_.size() + 1;
        support::Result<bool> got = readLine();
        if (!got) return std::move(got).error();
        if (!*got) return syntaxError(recordLine, endColumn, CsvFault::ExtraneousQuote);
        at = 0;
        content = line_.size() - (line_.ends_with('\n') ? 1 : 0);
        continue;
      }
      if (quote + 1 < line_.size() && line_[quote + 1] == '"') {
        // A doubled quote stands for one: the field must be rebuilt.
        if (!inRecord) {
          recordAt = record_.size();
          inRecord = true;
          at = start;
        }
        record_.append(line_.data() + at, quote + 1 - at);
        at = quote + 2;
        continue;
      }
      if (inRecord) {
        record_.append(line_.data() + at, quote - at);
        addField(recordAt, record_.size() - recordAt, true);
      } else {
        addField(start, quote - start, false);
      }
      at = quote + 1;
      if (at < line_.size() && line_[at] == ',') {
        ++at;
        break;
      }
      if (at == line_.size() || line_[at] == '\n') {
        more = false;
        break;
      }
      // The fault is named at the closing quote, which something other
      // than a comma or a line end follows; `at` is its 1-based column.
      return syntaxError(recordLine, at, CsvFault::ExtraneousQuote);
    }
  }

  if (fields_.size() < count_) fields_.resize(spans_.size());
  for (std::size_t i = 0; i < count_; ++i) {
    const span& f = spans_[i];
    fields_[i] = std::string_view((f.inRecord ? record_.data() : line_.data()) + f.at, f.size);
  }
  return true;
}

}  // namespace assembler
