// Standard output in large writes, the first failure kept for the end.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "support/result.h"
#include "support/writer.h"

namespace asmdis {

// Callers append to Buffer() and call MaybeFlush() between pieces; the destructor writes nothing,
// so a last Flush() must precede reading Failed().
class Output {
 public:
  explicit Output(support::Writer& to) : to_(to) {}
  std::string& Buffer() { return data_; }
  void MaybeFlush() {
    if (data_.size() >= kFlushAt) Flush();
  }
  void Flush() {
    // Once a write has failed no other is tried, which keeps the first error.
    if (!data_.empty() && !failed_) {
      support::Result<std::size_t> wrote = to_.Write(data_);
      if (!wrote) failed_ = std::move(wrote).error();
    }
    // Dropped even after a failure, so later output cannot pile up in memory.
    data_.clear();
  }
  const std::optional<support::Error>& Failed() const { return failed_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  support::Writer& to_;
  std::string data_;
  std::optional<support::Error> failed_;
};

}  // namespace asmdis
