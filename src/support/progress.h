// The process-wide progress log: "YYYY/MM/DD HH:MM:SS message\n" lines in
// local time on standard error. Lines are gathered in a buffer and written
// out in one call by Flush, which the tool calls right before each write to
// standard output, before any error message and at exit, so that readers of
// both streams see the same order as if every line were written at once.
//
//   support::Progress().Line("parsed total ", support::Decimal(total), " bytes");
//
//   std::string& line = support::Progress().Begin();  // a message built piece
//   line.append("parsed total ");                     // by piece
//   support::Progress().End();
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "support/writer.h"

namespace support {

class ProgressLog {
 public:
  // Seconds since the epoch; tests replace it to fix the timestamp.
  using Clock = std::int64_t (*)();

  ProgressLog();

  // Starts a line: appends the timestamp and one blank to the buffer and
  // returns the buffer, to which the caller appends the message.
  std::string& Begin();
  // Ends the line started by Begin with a line feed. A buffer that has grown
  // large is written out at once; writing early keeps the order.
  void End() {
    buffer_.push_back('\n');
    if (buffer_.size() >= kFlushAt) Flush();
  }
  // One whole line, the message being the pieces one after the other. The
  // buffer grows once for all of them: an instruction takes three lines.
  template <typename... Pieces>
  void Line(const Pieces&... pieces) {
    char* at = startLine((std::string_view(pieces).size() + ... + 0));
    ((at = put(at, std::string_view(pieces))), ...);
    *at = '\n';
    if (buffer_.size() >= kFlushAt) Flush();
  }

  // Writes the gathered lines in one call; errors of standard error are
  // ignored, as there is nowhere left to report them.
  void Flush();

  void SetWriter(Writer* writer) { writer_ = writer; }
  void SetClock(Clock clock);
  // The text not yet flushed; for tests.
  std::string_view Pending() const { return buffer_; }

 private:
  Writer* writer_;
  Clock clock_;
  std::int64_t stampSecond_ = -1;
  static constexpr std::size_t kFlushAt = 64 * 1024;
  // Grows the buffer by a whole line of a `messageSize`-byte message, writes
  // the timestamp and returns where the message goes.
  char* startLine(std::size_t messageSize);
  void refreshStamp();
  static char* put(char* at, std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    return at + piece.size();
  }
  char stamp_[20] = {};  // "YYYY/MM/DD HH:MM:SS " with the blank before the message
  std::string buffer_;
};

// The one progress log of the process. Inline: a line takes several calls.
inline ProgressLog& Progress() {
  static ProgressLog log;
  return log;
}

}  // namespace support
