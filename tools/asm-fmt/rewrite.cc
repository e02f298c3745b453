// The temporary file is made with mkstemp next to the target, since a rename
// replaces a file atomically only within one file system.
#include "rewrite.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "support/writer.h"

namespace asmfmt {
namespace {

// The file that a path names in the end, past any symbolic links; the path
// itself when it cannot be resolved, so that the error names what was given.
std::string finalPath(std::string_view path) {
  std::string given(path);
  std::unique_ptr<char, decltype(&free)> real(realpath(given.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : given;
}

support::Status writeAll(int fd, const std::string& name, std::string_view bytes, mode_t mode) {
  support::FdWriter out(fd, name);
  support::Result<std::size_t> wrote = out.Write(bytes);
  if (!wrote) return std::move(wrote).error();
  if (fchmod(fd, mode) != 0) return support::SystemError("chmod", name, errno);
  if (fsync(fd) != 0) return support::SystemError("sync", name, errno);
  return support::Status::Ok();
}

}  // namespace

support::Status Rewrite(std::string_view path, std::string_view bytes) {
  const std::string target = finalPath(path);
  struct stat info {};
  if (stat(target.c_str(), &info) != 0) return support::SystemError("stat", path, errno);
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return support::SystemError("create", temporary, errno);
  support::Status written = writeAll(fd, temporary, bytes, info.st_mode & 07777);
  if (close(fd) != 0 && written.ok()) written = support::SystemError("close", temporary, errno);
  if (written.ok() && rename(temporary.c_str(), target.c_str()) != 0) {
    written = support::SystemError("rename", temporary, errno);
  }
  if (!written.ok()) unlink(temporary.c_str());
  return written;
}

}  // namespace asmfmt
