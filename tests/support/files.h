// Files of the tests: whole-file reads and writes, and a fresh directory
// under TMPDIR that goes away with everything in it.
//
//   testsupport::TempDir tmp("asm-e2e");
//   testsupport::WriteBytes(tmp.path() / "prog.asm", "HALT\n");
//   std::string out = testsupport::ReadBytes(tmp.path() / "stdout");
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// The whole file, empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Writes `bytes` over the file; false when it cannot.
bool WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// A directory named PREFIX-XXXXXX under TMPDIR (or /tmp), removed with
// everything in it when the object goes; path() is empty if it could not be
// made.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // path() / name as a string, for the APIs that take one.
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
