// The run's two streams, each write made after the progress lines pending
// in the run's log.
#include "support/streams.h"

namespace support {

Streams::ordered::ordered(ProgressLog& log, Writer& err, Writer& to)
    : log_(log),
      err_(err),
      errFd_(dynamic_cast<FdWriter*>(&err)),
      to_(to),
      toFd_(dynamic_cast<FdWriter*>(&to)) {}

Streams::Streams(Writer& out, Writer& err, ProgressLog::Clock clock)
    : log_(err, clock), out_(log_, err, out), err_(log_, err, err) {}

}  // namespace support
