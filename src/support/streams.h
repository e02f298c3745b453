// Standard output and standard error of one run, and the run's progress
// log, kept in the order of the calls. The log gathers its lines in a
// buffer; every write to either stream first writes out what is pending
// there, so that a reader of both (a terminal, `2>&1`) sees each progress
// line before the bytes it announces and before any later message.
//
//   support::Streams streams(stdoutWriter, stderrWriter);
//   support::Result<std::size_t> total =
//       assembler::Parse(text, streams.Out(), &streams.Log());
//   (void)streams.Err().Write("parse error: ...\n");
#pragma once

#include <cstddef>
#include <string_view>

#include "support/progress.h"
#include "support/result.h"
#include "support/writer.h"

namespace support {

class Streams {
 public:
  // The log writes to `err`, its timestamps read from `clock`.
  Streams(Writer& out, Writer& err, ProgressLog::Clock clock = nullptr);
  // The log's pending lines go out whichever way the run ends: the log is
  // the first member, so it is the last to go.
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;

  // The writers to hand on: each write goes out after the pending lines.
  Writer& Out() { return out_; }
  Writer& Err() { return err_; }
  // The log to hand to the code that writes progress lines.
  ProgressLog& Log() { return log_; }

 private:
  // A stream that is a file descriptor is written to with the system calls
  // in line, with no virtual call between them: the tool makes two calls per
  // instruction.
  class ordered final : public Writer {
   public:
    ordered(ProgressLog& log, Writer& err, Writer& to);
    Result<std::size_t> Write(std::string_view bytes) override {
      if (errFd_ != nullptr) {
        log_.FlushTo(*errFd_);
      } else {
        log_.FlushTo(err_);
      }
      if (toFd_ != nullptr) return toFd_->Write(bytes);
      return to_.Write(bytes);
    }

   private:
    ProgressLog& log_;
    Writer& err_;
    FdWriter* errFd_;  // err_ when it is one, else null
    Writer& to_;
    FdWriter* toFd_;  // to_ when it is one, else null
  };

  ProgressLog log_;
  ordered out_;
  ordered err_;
};

}  // namespace support
