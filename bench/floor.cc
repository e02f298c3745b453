// The floor of the benchmarks: the least a run of the tool can cost. It reads
// the source file whole, as the tool does, then replays the tool's sequence
// of write calls (descriptor and size of each, recorded from the tool by
// record-writes.sh) with bytes of the source. Nothing is parsed or encoded.
//
//   floor big.writes big.asm >/dev/null 2>/dev/null
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The whole file in one buffer, read the way the tool reads its source: one
// allocation of the size the system reports, on huge pages when it is
// large, then reads to the end.
bool readWhole(const char* path, std::string& out) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  std::size_t room = 64 * 1024;
  if (::fstat(fd, &info) == 0 && info.st_size > 0)
    room = static_cast<std::size_t>(info.st_size) + 1;
  out.reserve(room);
  if (room >= (std::size_t{4} << 20)) {
    constexpr std::uintptr_t page = std::uintptr_t{2} << 20;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(out.data());
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + room) & ~(page - 1);
    if (first < end) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }
  out.resize(room);
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(used);
  return true;
}

void writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor WRITES SOURCE\n");
    return 2;
  }
  // The recording: one little-endian 32-bit word per write call, the size
  // in the low 31 bits, the top bit set for standard error.
  std::string recording;
  if (!readWhole(argv[1], recording)) {
    std::fprintf(stderr, "floor: cannot read %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::string source;
  if (!readWhole(argv[2], source)) {
    std::fprintf(stderr, "floor: cannot read %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  std::vector<std::uint32_t> calls(recording.size() / 4);
  std::memcpy(calls.data(), recording.data(), calls.size() * 4);
  std::size_t largest = 0;
  for (std::uint32_t call : calls) largest = std::max<std::size_t>(largest, call & 0x7fffffffu);
  // Bytes to write from: the source, grown with blanks where one write is
  // longer than the whole source.
  if (source.size() < largest) source.resize(largest, ' ');
  for (std::uint32_t call : calls) {
    writeAll(call >> 31 ? 2 : 1, source.data(), call & 0x7fffffffu);
  }
  return 0;
}
