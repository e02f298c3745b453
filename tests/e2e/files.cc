// Whole-file reads and writes and temporary directories for the end-to-end
// tests.
#include "files.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace e2e {

// Gives tests whole-file access in binary mode and a scratch directory that lives as long as its
// TempDir object.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings a failure of the buffered write into the stream's state.
  return static_cast<bool>(out.flush());
}

TempDir::TempDir(std::string_view prefix) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/";
  pattern.append(prefix).append("-XXXXXX");
  // mkdtemp fills in the X's in place; on failure path_ stays empty, which the destructor checks.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace e2e
