// Progress log: timestamps are formatted once per second, lines gathered in
// one buffer and written on Flush.
#include "support/progress.h"

#include <cstring>
#include <ctime>

namespace support {
namespace {

std::int64_t systemClock() { return static_cast<std::int64_t>(std::time(nullptr)); }

FdWriter& standardError() {
  static FdWriter err(2, "/dev/stderr");
  return err;
}

void put2(char* at, int v) {
  at[0] = static_cast<char>('0' + v / 10 % 10);
  at[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

ProgressLog::ProgressLog() : writer_(&standardError()), clock_(systemClock) {}

void ProgressLog::SetClock(Clock clock) {
  clock_ = clock;
  stampSecond_ = -1;
}

void ProgressLog::refreshStamp() {
  std::int64_t now = clock_();
  if (now != stampSecond_) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    stamp_[0] = static_cast<char>('0' + year / 1000 % 10);
    stamp_[1] = static_cast<char>('0' + year / 100 % 10);
    put2(stamp_ + 2, year % 100);
    stamp_[4] = '/';
    put2(stamp_ + 5, tm.tm_mon + 1);
    stamp_[7] = '/';
    put2(stamp_ + 8, tm.tm_mday);
    stamp_[10] = ' ';
    put2(stamp_ + 11, tm.tm_hour);
    stamp_[13] = ':';
    put2(stamp_ + 14, tm.tm_min);
    stamp_[16] = ':';
    put2(stamp_ + 17, tm.tm_sec);
    stamp_[19] = ' ';
    stampSecond_ = now;
  }
}

std::string& ProgressLog::Begin() {
  refreshStamp();
  buffer_.append(stamp_, sizeof stamp_);
  return buffer_;
}

char* ProgressLog::startLine(std::size_t messageSize) {
  refreshStamp();
  const std::size_t start = buffer_.size();
  buffer_.resize(start + sizeof stamp_ + messageSize + 1);
  char* at = buffer_.data() + start;
  std::memcpy(at, stamp_, sizeof stamp_);
  return at + sizeof stamp_;
}

void ProgressLog::Flush() {
  if (buffer_.empty()) return;
  (void)writer_->Write(buffer_);
  buffer_.clear();
}

}  // namespace support
