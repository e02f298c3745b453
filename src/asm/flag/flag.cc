// Loading the flag translation table: each flag record is checked, stored
// and reported to the package's debug log; other records are only counted.
#include "asm/flag/flag.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>
#include <span>

#include "asm/flag/csv.h"
#include "asm/log.h"
#include "support/numbers.h"
#include "support/text.h"
#include "support/writer.h"

namespace assembler {
namespace {

// How many bytes of records a file can add to a map: never much more than
// the file (a record stores at most a few bytes beyond the fields it was
// made from). The cap keeps a huge file from reserving more than it is likely
// to need at once; past it the arena grows as usual.
constexpr std::size_t kMostRoom = std::size_t{64} << 20;

std::size_t roomFor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) return 0;
  return std::min(static_cast<std::size_t>(st.st_size), kMostRoom);
}

// Indexes what a load appended, on every way out of it: flags stored before
// an error stay in the table.
// Not while memory running out unwinds the load: indexing allocates, and
// Load indexes once the reader's buffers are gone.
struct indexOnExit {
  FlagParser& table;
  int unwinding = std::uncaught_exceptions();
  ~indexOnExit() {
    if (std::uncaught_exceptions() > unwinding) return;
    table.flag.Index();
    table.flagDescription.Index();
  }
};

support::Status addFlag(FlagParser& table, std::span<const std::string_view> fields,
                        std::int64_t record, std::size_t room) {
  if (fields.size() < 3) {
    support::ErrorFields f;
    f.Value = static_cast<std::uint64_t>(record);
    return support::Error(support::ErrorKind::FlagNotEnoughFields, std::move(f));
  }
  std::string_view name = fields[1];
  std::string_view value = fields[2];
  std::optional<std::int64_t> number = support::ParseInt64(value);
  if (!number || *number < FLAG_USERSTART) {
    support::ErrorFields f;
    f.Text.assign(value);
    if (!number) return support::Error(support::ErrorKind::FlagNotNumeric, std::move(f));
    f.Value = FLAG_USERSTART;
    return support::Error(support::ErrorKind::FlagBelowMinimum, std::move(f));
  }
  // Values past 32 bits keep their text but count by their low 32 bits.
  auto low = static_cast<std::uint32_t>(*number);
  table.flag.Append(name, value);
  if (low > table.hi) table.hi = low;
  if (fields.size() < 4) {
    logg().Debugf("added flag translation", {"from", name, "to", value});
    return support::Status::Ok();
  }
  // Many files have no descriptions; reserve room once the first one shows.
  if (table.flagDescription.empty()) table.flagDescription.Reserve(room);
  table.flagDescription.Append(low, fields[3]);
  logg().Debugf("added flag translation", {"from", name, "to", value, "description", fields[3]});
  return support::Status::Ok();
}

}  // namespace

FlagParser NewFlagParser() { return FlagParser(); }

support::Result<std::int64_t> FlagParser::Load(std::string_view path, LoadNotes* notes) {
  // A table without end (/dev/zero) or larger than memory allows fails as
  // a read of that table, as a source that large does, rather than as the
  // whole run running out of memory.
  try {
    return loadFile(path, notes);
  } catch (const std::bad_alloc&) {
  }
  try {
    flag.Index();
    flagDescription.Index();
  } catch (const std::bad_alloc&) {
    *this = FlagParser();  // no room even for what was stored
  }
  return support::SystemError("read", path, ENOMEM);
}

support::Result<std::int64_t> FlagParser::loadFile(std::string_view path, LoadNotes* notes) {
  std::string name(path);
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return support::SystemError("open", path, errno);
  csvReader reader(fd, path);
  return load(reader, roomFor(fd), notes);
}

support::Result<std::int64_t> FlagParser::LoadText(std::string_view path, std::string_view text,
                                                   LoadNotes* notes) {
  csvReader reader(text, path);
  return load(reader, std::min(text.size(), kMostRoom), notes);
}

support::Result<std::int64_t> FlagParser::load(csvReader& reader, std::size_t room,
                                               LoadNotes* notes) {
  flag.Reserve(room);
  indexOnExit indexer{*this};
  std::int64_t records = 0;
  for (;;) {
    support::Result<bool> more = reader.Next();
    if (!more) {
      if (notes != nullptr) notes->FailedLine = reader.RecordLine();
      return std::move(more).error();
    }
    if (!*more) return records;
    std::span<const std::string_view> fields = reader.Fields();
    if (fields[0] == "flag") {
      support::Status added = addFlag(*this, fields, records, room);
      if (notes != nullptr) {
        if (!added.ok()) {
          notes->FailedLine = reader.RecordLine();
          return std::move(added).error();
        }
        notes->Flags.push_back(
            {std::string(fields[1]), reader.RecordLine(), std::string(fields[2])});
      }
      SUPPORT_RETURN_IF_ERROR(added);
    } else if (notes != nullptr) {
      notes->Ignored.push_back({reader.RecordLine(),
                                std::string(fields[0].substr(0, LoadNotes::kFirstBytes)),
                                fields.size()});
    }
    ++records;
  }
}

support::Result<std::string_view> FlagParser::GetAsString(std::string_view name) const {
  std::optional<std::string_view> value = flag.Find(name);
  if (!value) {
    support::ErrorFields f;
    f.Text.assign(name);
    return support::Error(support::ErrorKind::UnknownFlag, std::move(f));
  }
  return *value;
}

}  // namespace assembler
