// The logger's process-wide state. Everything here is constant-initialised,
// so no code runs before main.
#include "logging/logging.h"

#include "support/progress.h"

namespace logging {
namespace {

// Standard error, behind the progress log: the progress log keeps its lines
// in a buffer, and a record written past them would appear out of order.
class standardError final : public support::Writer {
 public:
  constexpr standardError() = default;
  support::Result<std::size_t> Write(std::string_view bytes) override {
    support::Progress().Flush();
    static support::FdWriter err(2, "/dev/stderr");
    return err.Write(bytes);
  }
};

constinit standardError defaultWriter;

}  // namespace

constinit int LogLevel = LVL_NONE;
constinit support::Writer* LogWriter = &defaultWriter;

}  // namespace logging
