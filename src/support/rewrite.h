// Writing a formatted source back into its file: only a regular file, found
// past any symbolic links; the file keeps its owner, group, mode and every
// hard link, and a reader sees either the old bytes or the new ones whole.
//
//   support::Result<support::RewriteTarget> file = support::OpenForRewrite("menu.asm");
//   if (file) support::Status done = support::Rewrite(*file, formatted);
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "support/result.h"

namespace support {

// A file to rewrite: the path it resolves to, what fstat said of it when
// it was read, and its bytes.
struct RewriteTarget {
  std::string Path;
  struct stat Info {};
  std::string Text;
};

// Resolves `path` and reads the file it names. Refused, before any byte is
// read, unless it is a regular file: a dangling link, a FIFO (opened
// without waiting for a writer), a device, a directory, a socket.
Result<RewriteTarget> OpenForRewrite(std::string_view path);

// Replaces the bytes of `file` with `bytes`. Through a new file in the same
// directory, made unnamed where the file system allows it, given the old
// file's owner, group and mode, then renamed over it; in place, on the same
// inode and after the new text is whole, when the file has more than one
// hard link or its owner cannot be given to a new file. On an error through
// a new file, the file is as it was.
Status Rewrite(const RewriteTarget& file, std::string_view bytes);

}  // namespace support
