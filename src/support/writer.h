// The byte sink that every writing function takes as a parameter. A writer
// takes one sequence of bytes per call and reports how many it took; the
// assembler hands it each finished instruction or menu block in one call.
//
//   support::FdWriter out(1, "/dev/stdout");
//   support::Result<std::size_t> n = out.Write(bytes);
#pragma once

#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace support {

class Writer {
 public:
  virtual ~Writer() = default;
  // Writes all of `bytes` or fails; the count is bytes.size() on success.
  virtual Result<std::size_t> Write(std::string_view bytes) = 0;
};

// Text for a writer, gathered and handed on in large writes, for the tools
// that make their output in many small pieces. The first failure is kept
// for the end, and nothing more is written after it.
//
//   support::OutputBuffer out(stdoutWriter);
//   out.Buffer().append(line);
//   out.MaybeFlush();  // a write once 64 KiB have gathered
//   out.Flush();
//   if (out.Failed()) report(out.Failed()->Message());
class OutputBuffer {
 public:
  explicit OutputBuffer(Writer& to) : to_(to) {}
  std::string& Buffer() { return data_; }
  void MaybeFlush() {
    if (data_.size() >= kFlushAt) Flush();
  }
  void Flush();
  const std::optional<Error>& Failed() const { return failed_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  Writer& to_;
  std::string data_;
  std::optional<Error> failed_;
};

// Unbuffered writer on a file descriptor. A failed write reports
// "write NAME: cause", as the system describes a failed file operation.
// Final, so that a caller that holds one as such makes the system call in
// line, with no virtual call and no frame of its own in between: the tool
// makes two calls per instruction.
class FdWriter final : public Writer {
 public:
  FdWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  // Nearly every call is taken whole by one write; the rest goes on in
  // writeRest.
  Result<std::size_t> Write(std::string_view bytes) override {
    if (bytes.empty()) return std::size_t{0};
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (static_cast<std::size_t>(n) == bytes.size()) return bytes.size();
    return writeRest(bytes, n);
  }

 private:
  // After a first write that took `n` bytes (or failed, n < 0).
  Result<std::size_t> writeRest(std::string_view bytes, ssize_t n);

  int fd_;
  std::string name_;
};

// Collects everything written, one entry per call; for tests and fuzzers.
class StringWriter : public Writer {
 public:
  Result<std::size_t> Write(std::string_view bytes) override {
    data.append(bytes);
    ++writes;
    return bytes.size();
  }
  std::string data;
  std::size_t writes = 0;
};

// "op path: cause", the cause being strerror(err) in lower case, e.g.
// "open missing.asm: no such file or directory".
Error SystemError(std::string_view op, std::string_view path, int err);

}  // namespace support
