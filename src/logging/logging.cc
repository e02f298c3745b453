// The logger's process-wide state. Everything here is constant-initialised,
// so no code runs before main.
#include "logging/logging.h"

#include "support/writer.h"

namespace logging {
namespace {

// Standard error. A tool that also writes progress lines points LogWriter
// at its ordered standard error (support::Streams) for the run.
class standardError final : public support::Writer {
 public:
  constexpr standardError() = default;
  support::Result<std::size_t> Write(std::string_view bytes) override {
    static support::FdWriter err(2, "/dev/stderr");
    return err.Write(bytes);
  }
};

constinit standardError defaultWriter;

}  // namespace

constinit int LogLevel = LVL_NONE;
constinit support::Writer* LogWriter = &defaultWriter;

}  // namespace logging
