// Writers for tests of code that writes: one that keeps each write apart and
// can start failing at a given write, as a full disk would, and one that
// fails every write with a given error.
//
//   testsupport::RecordingWriter out;
//   out.failAt = 2;  // the third write fails, taking nothing
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "support/writer.h"

namespace testsupport {

inline constexpr std::string_view kFullDisk = "write /dev/stdout: no space left on device";

class RecordingWriter : public support::Writer {
 public:
  support::Result<std::size_t> Write(std::string_view bytes) override {
    if (failAt && writes.size() >= *failAt) return support::Error(std::string(kFullDisk));
    writes.emplace_back(bytes);
    return bytes.size();
  }
  // Everything taken, in order.
  std::string Data() const {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }

  std::vector<std::string> writes;
  std::optional<std::size_t> failAt;  // 0 based
};

class FailingWriter : public support::Writer {
 public:
  explicit FailingWriter(std::string message = std::string(kFullDisk))
      : message_(std::move(message)) {}
  support::Result<std::size_t> Write(std::string_view) override {
    ++calls;
    return support::Error(message_);
  }
  std::size_t calls = 0;

 private:
  std::string message_;
};

}  // namespace testsupport
