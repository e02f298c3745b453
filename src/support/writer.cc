// File-descriptor writer, the output buffer, and the text of failed system
// calls.
#include "support/writer.h"

#include <poll.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "support/text.h"

namespace support {

void OutputBuffer::Flush() {
  if (!data_.empty() && !failed_) {
    Result<std::size_t> wrote = to_.Write(data_);
    if (!wrote) failed_ = std::move(wrote).error();
  }
  data_.clear();
}

Result<std::size_t> FdWriter::writeRest(std::string_view bytes, ssize_t n) {
  std::size_t done = 0;
  for (;;) {
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A descriptor that another process left non-blocking (a shared pipe
        // or terminal) reports a full buffer as EAGAIN: wait until it takes
        // more, as a blocking one would, rather than fail half-way.
        pollfd ready{fd_, POLLOUT, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return SystemError("write", name_, errno);
      } else if (errno != EINTR) {
        return SystemError("write", name_, errno);
      }
    } else {
      done += static_cast<std::size_t>(n);
    }
    if (done >= bytes.size()) return done;
    n = ::write(fd_, bytes.data() + done, bytes.size() - done);
  }
}

Error SystemError(std::string_view op, std::string_view path, int err) {
  std::string cause = std::strerror(err);
  // The C library capitalises its texts ("No such file or directory"); our
  // messages keep causes in lower case.
  if (!cause.empty()) {
    cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
  }
  ErrorFields f;
  f.Source.assign(path);
  f.Detail = std::move(cause);
  f.Value = static_cast<std::uint64_t>(err);
  if (op == "open") return Error(ErrorKind::OpenFailed, std::move(f));
  if (op == "read") return Error(ErrorKind::ReadFailed, std::move(f));
  if (op == "write") return Error(ErrorKind::WriteFailed, std::move(f));
  return Error(Concat(op, " ", path, ": ", f.Detail));
}

}  // namespace support
