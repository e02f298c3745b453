// Whole-file reading with open/fstat/read: one allocation of its size for a
// regular file whose size holds still, doubling growth for anything else.
#include "support/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "support/pages.h"
#include "support/writer.h"

namespace support {
namespace {

// Room to start with when the system gives no size.
constexpr std::size_t kFirstChunk = 64 * 1024;
constexpr std::size_t kHugeText = std::size_t{4} << 20;

// The text grows as reading goes on; an endless source or one larger than
// memory allows fails as a read error once the room cannot grow, instead of
// ending the process.
bool grow(std::string& text, std::size_t size, bool hugePages) {
  try {
    text.reserve(size);
    if (hugePages) PreferHugePages(text.data(), size);
    text.resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {  // a size no string can have
    return false;
  }
}

Result<std::string> readAll(int fd, std::string_view path) {
  std::size_t room = kFirstChunk;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // The whole size at once, and one byte beyond it, so that the end of
    // file shows without growth: a file of several GiB then costs its size
    // and not the two or three times that doubling up to it would. A size
    // that memory cannot hold fails here, before anything is read.
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size >= std::numeric_limits<std::size_t>::max()) return SystemError("read", path, ENOMEM);
    room = static_cast<std::size_t>(size) + 1;
  }
  std::string text;
  // The room is advised before it is first touched: a large source on 4 KiB
  // pages costs a page fault per 4 KiB read.
  if (!grow(text, room, room >= kHugeText)) return SystemError("read", path, ENOMEM);
  std::size_t used = 0;
  for (;;) {
    if (used == text.size() && !grow(text, text.size() * 2, false)) {
      return SystemError("read", path, ENOMEM);
    }
    ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("read", path, errno);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  text.resize(used);
  return text;
}

}  // namespace

Result<std::string> ReadOpenFile(int fd, std::string_view path) { return readAll(fd, path); }

Result<std::string> ReadFile(std::string_view path) {
  // open() would silently stop at an embedded NUL and open another file.
  if (path.find('\0') != std::string_view::npos) return SystemError("open", path, EINVAL);
  std::string name(path);
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemError("open", path, errno);
  Result<std::string> text = readAll(fd, path);
  ::close(fd);
  return text;
}

}  // namespace support
