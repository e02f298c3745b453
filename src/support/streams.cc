// The run's two streams: the progress log is lent to standard error for as
// long as they live.
#include "support/streams.h"

namespace support {

Streams::ordered::ordered(ProgressLog& log, Writer& err, Writer& to)
    : log_(log),
      err_(err),
      errFd_(dynamic_cast<FdWriter*>(&err)),
      to_(to),
      toFd_(dynamic_cast<FdWriter*>(&to)) {}

Streams::Streams(Writer& out, Writer& err, ProgressLog& log)
    : log_(log), previous_(log.SetWriter(&err)), out_(log, err, out), err_(log, err, err) {}

Streams::~Streams() { log_.SetWriter(previous_); }

}  // namespace support
