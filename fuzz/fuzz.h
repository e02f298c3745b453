// Shared pieces of the fuzz targets: a property check that aborts, so that
// libFuzzer records the input and the replay test fails, and a progress log
// that drops its lines, for a target that runs the code that writes them.
//
//   assembler::Parse(text, out, &fuzz::DroppedLog());
//   FUZZ_CHECK(total == out.size(), "the total counts every byte written");
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/progress.h"
#include "support/writer.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* file, int line, const char* condition,
                              std::string_view why) {
  std::fprintf(stderr, "%s:%d: property violated: %.*s\n  check: %s\n", file, line,
               static_cast<int>(why.size()), why.data(), condition);
  std::abort();
}

// Takes every write and keeps nothing.
class DropWriter : public support::Writer {
 public:
  support::Result<std::size_t> Write(std::string_view bytes) override { return bytes.size(); }
};

// Takes every write and keeps it, for a target that checks what was written.
class KeepWriter : public support::Writer {
 public:
  support::Result<std::size_t> Write(std::string_view bytes) override {
    data.append(bytes);
    return bytes.size();
  }
  std::string data;
};

// A progress log whose lines go nowhere.
inline support::ProgressLog& DroppedLog() {
  static DropWriter drop;
  static support::ProgressLog log(drop);
  return log;
}

inline std::string_view Text(const unsigned char* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz

#define FUZZ_CHECK(condition, why) \
  ((condition) ? (void)0 : ::fuzz::Fail(__FILE__, __LINE__, #condition, (why)))
