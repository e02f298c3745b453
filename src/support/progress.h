// A run's progress log: "YYYY/MM/DD HH:MM:SS message\n" lines in local time,
// for one writer (asm's standard error). Lines are gathered in a buffer and
// written out in one call by Flush; support::Streams owns the log of a run
// and flushes it ahead of every write to standard output or standard error,
// so that readers of both streams see the same order as if every line were
// written at once. There is no log of the process: the code that writes
// progress lines is handed a log, and a caller that wants none hands none.
//
//   support::ProgressLog log(stderrWriter);
//   log.Line("parsed total ", support::Decimal(total), " bytes");
//   log.Flush();
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "support/text.h"
#include "support/writer.h"

namespace support {

class ProgressLog {
 public:
  // Seconds since the epoch; tests give one to fix the timestamp. Null is
  // the system's clock.
  using Clock = std::int64_t (*)();

  explicit ProgressLog(Writer& writer, Clock clock = nullptr);
  // What is still pending goes out.
  ~ProgressLog() { Flush(); }
  ProgressLog(const ProgressLog&) = delete;
  ProgressLog& operator=(const ProgressLog&) = delete;

  // One whole line, the message being the pieces one after the other,
  // written straight into the buffer: an instruction takes three lines. A
  // buffer that has grown large is written out at once; writing early keeps
  // the order.
  template <typename... Pieces>
  void Line(const Pieces&... pieces) {
    refreshStamp();
    const std::size_t length = sizeof stamp_ + (std::string_view(pieces).size() + ... + 0) + 1;
    if (static_cast<std::size_t>(limit_ - end_) < length) grow(length);
    char* at = end_;
    std::memcpy(at, stamp_, sizeof stamp_);
    at += sizeof stamp_;
    ((at = put(at, std::string_view(pieces))), ...);
    *at = '\n';
    end_ = at + 1;
    if (end_ >= flushAt_) Flush();
  }

  // Writes the gathered lines in one call; errors of standard error are
  // ignored, as there is nowhere left to report them.
  void Flush() { FlushTo(writer_); }
  // The same to `to` instead of the log's writer. In line: it runs before
  // every write of an instruction, and on a final writer type the system
  // call is made from the caller.
  template <typename To>
  void FlushTo(To& to) {
    char* const begin = data_.get();
    if (end_ == begin) return;
    (void)to.Write(std::string_view(begin, static_cast<std::size_t>(end_ - begin)));
    end_ = begin;
  }

  // The text not yet flushed; for tests.
  std::string_view Pending() const {
    return std::string_view(data_.get(), static_cast<std::size_t>(end_ - data_.get()));
  }

 private:
  static constexpr std::size_t kFlushAt = 64 * 1024;

  // Room for `n` more bytes at end_.
  void grow(std::size_t n);
  // The stamp changes once a second: the clock is read for every line, the
  // stamp made anew only then.
  void refreshStamp() {
    const std::int64_t now = clock_();
    if (now != stampSecond_) formatStamp(now);
  }
  void formatStamp(std::int64_t now);
  static char* put(char* at, std::string_view piece) { return CopyBytes(at, piece); }

  Writer& writer_;
  Clock clock_;
  std::int64_t stampSecond_ = -1;
  char stamp_[20] = {};  // "YYYY/MM/DD HH:MM:SS " with the blank before the message
  // The lines not yet written: a plain buffer, as a string would fill each
  // line's room with zeros before the line is written into it.
  // Kept as pointers, the end of the lines, of the room and of what is
  // written out at once: a line then costs no additions to find its place.
  std::unique_ptr<char[]> data_;
  char* end_ = nullptr;
  char* limit_ = nullptr;
  char* flushAt_ = nullptr;
};

}  // namespace support
