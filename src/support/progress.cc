// Progress log: timestamps are formatted once per second, lines gathered in
// one buffer and written on Flush.
#include "support/progress.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

namespace support {
namespace {

std::int64_t systemClock() { return static_cast<std::int64_t>(std::time(nullptr)); }

void put2(char* at, int v) {
  at[0] = static_cast<char>('0' + v / 10 % 10);
  at[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

ProgressLog::ProgressLog(Writer& writer, Clock clock)
    : writer_(writer), clock_(clock != nullptr ? clock : systemClock) {}

void ProgressLog::formatStamp(std::int64_t now) {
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

// Room for a full buffer and the line that fills it, so that growing is rare
// after the first time; a longer line gets room of its own.
void ProgressLog::grow(std::size_t n) {
  const auto used = static_cast<std::size_t>(end_ - data_.get());
  const auto old = static_cast<std::size_t>(limit_ - data_.get());
  const std::size_t capacity = std::max({2 * old, used + n, kFlushAt + 4096});
  std::unique_ptr<char[]> data(new char[capacity]);
  if (used != 0) std::memcpy(data.get(), data_.get(), used);
  data_ = std::move(data);
  end_ = data_.get() + used;
  limit_ = data_.get() + capacity;
  flushAt_ = data_.get() + kFlushAt;
}

}  // namespace support
