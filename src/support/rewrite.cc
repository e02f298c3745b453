// The new file is made in the target's directory, since a rename replaces
// a file atomically only within one file system, and unnamed (O_TMPFILE)
// until it is whole: a kill then leaves nothing behind but in the instant
// between giving it a name and the rename. Where the file system has no
// unnamed files it is a named one from the start, as mkstemp makes it.
#include "support/rewrite.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "support/file.h"
#include "support/text.h"
#include "support/writer.h"

namespace support {
namespace {

std::string_view kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

support::Error refused(std::string_view what) {
  return support::Error(support::Concat(what, ": -w rewrites only regular files"));
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string resolved(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : std::string();
}

// Closes on every way out.
class descriptor {
 public:
  explicit descriptor(int fd) : fd_(fd) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // The close's own error, which can be the first news of a failed write.
  int close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

support::Status writeAll(int fd, const std::string& name, std::string_view bytes) {
  support::FdWriter out(fd, name);
  support::Result<std::size_t> wrote = out.Write(bytes);
  if (!wrote) return std::move(wrote).error();
  return support::Status::Ok();
}

// The old file's owner, group and mode on the new one; false when the
// owner cannot be given, as to another user's file by anyone but root. A
// group that cannot be given (one the user is not in) is left as made.
bool takeIdentity(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && old.st_uid != ::geteuid()) return false;
  // After chown, which clears the set-user-ID and set-group-ID bits.
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The same inode, overwritten and cut to the new length: its hard links,
// owner and mode stay. A reader may see a mix meanwhile.
support::Status inPlace(const RewriteTarget& file, std::string_view bytes) {
  descriptor fd(::open(file.Path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) return support::SystemError("open", file.Path, errno);
  struct stat now {};
  if (::fstat(fd.get(), &now) != 0) return support::SystemError("stat", file.Path, errno);
  if (!S_ISREG(now.st_mode) || !sameFile(now, file.Info)) {
    return support::Error(support::Concat(file.Path, " was replaced while it was formatted"));
  }
  SUPPORT_RETURN_IF_ERROR(writeAll(fd.get(), file.Path, bytes));
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
    return support::SystemError("truncate", file.Path, errno);
  }
  if (::fsync(fd.get()) != 0) return support::SystemError("sync", file.Path, errno);
  if (fd.close() != 0) return support::SystemError("close", file.Path, errno);
  return support::Status::Ok();
}

enum class made { done, failed, unsupported, ownerKept };

struct outcome {
  made how;
  support::Status status = support::Status::Ok();
};

outcome fail(support::Error error) { return {made::failed, support::Status(std::move(error))}; }

// Writes the new file's bytes and identity; an error or ownerKept ends it.
outcome fill(int fd, const std::string& name, const RewriteTarget& file, std::string_view bytes) {
  if (!takeIdentity(fd, file.Info)) return {made::ownerKept};
  if (support::Status s = writeAll(fd, name, bytes); !s.ok()) return {made::failed, std::move(s)};
  if (::fsync(fd) != 0) return fail(support::SystemError("sync", name, errno));
  return {made::done};
}

outcome replaceNamed(const std::string& temporary, const std::string& target) {
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    return fail(support::SystemError("rename", temporary, err));
  }
  return {made::done};
}

#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
// An unnamed file in the target's directory, named only once it is whole.
outcome throughUnnamed(const RewriteTarget& file, std::string_view bytes) {
  const std::string dir = file.Path.substr(0, file.Path.rfind('/') + 1);
  descriptor fd(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return {made::unsupported};
    return fail(support::SystemError("create", support::Concat("a file in ", dir), errno));
  }
  if (outcome o = fill(fd.get(), file.Path, file, bytes); o.how != made::done) return o;
  const std::string self =
      support::Concat("/proc/self/fd/", support::Decimal(static_cast<unsigned>(fd.get())));
  // A name of our own beside the target; another one's is never replaced.
  for (unsigned attempt = 0;; ++attempt) {
    const std::string name =
        support::Concat(file.Path, ".asm-fmt-", support::Decimal(static_cast<unsigned>(::getpid())),
                        "-", support::Decimal(attempt));
    int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) {  // no /proc: the same, for a privileged user
      linked = ::linkat(fd.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    }
    if (linked == 0) return replaceNamed(name, file.Path);
    if (errno != EEXIST || attempt == 100) return fail(support::SystemError("link", name, errno));
  }
}
#endif

outcome throughNamed(const RewriteTarget& file, std::string_view bytes) {
  std::string temporary = file.Path + ".XXXXXX";
  descriptor fd(::mkstemp(temporary.data()));
  if (fd.get() < 0) return fail(support::SystemError("create", temporary, errno));
  outcome o = fill(fd.get(), temporary, file, bytes);
  if (o.how == made::done && fd.close() != 0) {
    o = fail(support::SystemError("close", temporary, errno));
  }
  if (o.how != made::done) {
    ::unlink(temporary.c_str());
    return o;
  }
  return replaceNamed(temporary, file.Path);
}

}  // namespace

support::Result<RewriteTarget> OpenForRewrite(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return support::SystemError("open", path, EINVAL);
  const std::string given(path);
  RewriteTarget file;
  // Told apart before anything is opened: opening a device can do things.
  if (::stat(given.c_str(), &file.Info) != 0) {
    const int err = errno;
    struct stat link {};
    if (::lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      return refused("a symbolic link to nothing");
    }
    return support::SystemError("open", path, err);
  }
  if (!S_ISREG(file.Info.st_mode)) return refused(kindOf(file.Info.st_mode));
  file.Path = resolved(given);
  if (file.Path.empty()) return support::SystemError("open", path, errno);
  // Without waiting, should a FIFO have taken its place since.
  descriptor fd(::open(file.Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return support::SystemError("open", path, errno);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return support::SystemError("read", path, errno);
  if (!S_ISREG(opened.st_mode)) return refused(kindOf(opened.st_mode));
  if (!sameFile(opened, file.Info)) {
    return support::Error(support::Concat(path, " was replaced while it was opened"));
  }
  file.Info = opened;
  support::Result<std::string> text = support::ReadOpenFile(fd.get(), path);
  if (!text) return std::move(text).error();
  file.Text = std::move(*text);
  return file;
}

support::Status Rewrite(const RewriteTarget& file, std::string_view bytes) {
  if (file.Info.st_nlink > 1) return inPlace(file, bytes);
  outcome o{made::unsupported};
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  o = throughUnnamed(file, bytes);
#endif
  if (o.how == made::unsupported) o = throughNamed(file, bytes);
  if (o.how == made::ownerKept) return inPlace(file, bytes);
  return std::move(o.status);
}

}  // namespace support
