// Loading a workspace's flag table twice over: once as asm-list loads it,
// for the checks and the table's diagnostics, once as the flag loader
// stores it, for what an editor shows of a flag and where it stands. A
// cloned repository can hold a FIFO, a device or a huge file by that name,
// so the file is looked at before it is opened, opened without blocking,
// and read once, through the descriptor that was checked, up to a limit.
#include "lsp/flags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "asm/flag/flag.h"
#include "support/numbers.h"
#include "support/text.h"
#include "support/writer.h"

namespace lsp {
namespace {

std::string tooLarge(std::uint64_t size) {
  std::string why = "cannot read file: its size ";
  support::AppendUint(why, size);
  why.append(" is past the limit of ");
  support::AppendUint(why, static_cast<std::uint64_t>(MAX_TABLE));
  return why;
}

// Why a file of this kind and size is not read, or nothing.
std::string refusal(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "cannot read file: is a directory";
  if (!S_ISREG(st.st_mode)) return "cannot read file: not a regular file";
  if (st.st_size <= MAX_TABLE) return {};
  return tooLarge(static_cast<std::uint64_t>(st.st_size));
}

std::string cause(const char* op, const std::string& path, int err) {
  return support::Concat("cannot ", op,
                         " file: ", support::SystemError(op, path, err).Fields().Detail);
}

// The whole file from `fd` into `text`, or why not; a file that grows past
// the limit while it is read is refused as a larger one is.
std::string readAll(int fd, const std::string& path, std::size_t size, std::string& text) {
  text.reserve(size);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return cause("read", path, errno);
    if (n == 0) return {};
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > static_cast<std::size_t>(MAX_TABLE)) return tooLarge(text.size());
  }
}

// The descriptor of a file that was checked, closed on every way out.
struct descriptor {
  int fd = -1;
  ~descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FlagTable::stamp FlagTable::stampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, st.st_ino, st.st_size, st.st_mtim};
}

std::unique_ptr<FlagTable> FlagTable::Load(std::string path) {
  auto t = std::make_unique<FlagTable>();
  t->path_ = std::move(path);
  struct stat st {};
  if (::stat(t->path_.c_str(), &st) != 0) {
    t->missing_ = true;
    return t;
  }
  t->stamp_ = {true, st.st_ino, st.st_size, st.st_mtim};
  std::string problem = refusal(st);
  descriptor file;
  if (problem.empty()) {
    file.fd = ::open(t->path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
      problem = cause("open", t->path_, errno);
    } else if (::fstat(file.fd, &st) != 0) {
      problem = cause("read", t->path_, errno);
    } else {
      // What was opened may not be what was looked at: it is checked again.
      problem = refusal(st);
    }
  }
  std::string text;
  if (problem.empty()) {
    problem = readAll(file.fd, t->path_, static_cast<std::size_t>(st.st_size), text);
  }
  if (!problem.empty()) {
    check::Diagnostic d = check::Diagnostic::Error(0, std::move(problem), check::In::Table);
    d.Positioned = false;
    t->diagnostics_.push_back(std::move(d));
    return t;
  }
  // Both loaders read the one text, which the table keeps.
  t->table_.LoadText(t->path_, std::move(text), t->diagnostics_);
  if (t->table_.Processor() == nullptr) return t;
  assembler::FlagParser parser = assembler::NewFlagParser();
  assembler::LoadNotes notes;
  if (!parser.LoadText(t->path_, t->table_.Text(), &notes)) return t;
  for (const assembler::LoadNotes::Flag& f : notes.Flags) {
    FlagRecord r{f.Name, {}, {}, f.Line};
    if (support::Result<std::string_view> value = parser.GetAsString(f.Name)) r.Value = *value;
    if (std::optional<std::int64_t> n = support::ParseInt64(r.Value)) {
      if (std::optional<std::string_view> d =
              parser.flagDescription.Find(static_cast<std::uint32_t>(*n))) {
        r.Description = *d;
      }
    }
    auto [it, added] = t->byName_.try_emplace(r.Name, t->records_.size());
    if (added) {
      t->records_.push_back(std::move(r));
    } else {
      t->records_[it->second] = std::move(r);
    }
  }
  return t;
}

const FlagRecord* FlagTable::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : &records_[it->second];
}

bool FlagTable::Changed() const { return !(stampOf(path_) == stamp_); }

}  // namespace lsp
