// The flag translation table: symbolic flag names to the numbers of the
// machine's user flags, loaded from a comma-separated file of records
// flag,NAME,VALUE[,DESCRIPTION]; other records are counted and ignored.
//
//   assembler::FlagParser table = assembler::NewFlagParser();
//   support::Result<std::int64_t> records = table.Load("flags.csv");
//   if (!records) return records.error();
//   support::Result<std::string_view> value = table.GetAsString("blocked");  // "9"
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "asm/flag/flat_map.h"
#include "support/result.h"

namespace assembler {

// Flags 0 to 7 belong to the machine; a translation starts at this value.
inline constexpr std::int64_t FLAG_USERSTART = 8;

// Shown each record of a file as it is read, before it is checked, with the
// line it starts on: for a tool that points at records (an editor's "go to
// definition"), while the table itself keeps no lines.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void Take(std::span<const std::string_view> fields, int line) = 0;
};

class FlagParser {
 public:
  // Reads the records of the file at `path` into the table, adding to what it
  // holds, showing each to `seen` when given. Returns the number of records
  // read, or the first open, read, syntax or record error; flags stored
  // before an error stay stored.
  support::Result<std::int64_t> Load(std::string_view path, RecordSink* seen = nullptr);

  // The value text stored for `name`, exactly as the file wrote it ("08",
  // "+9"). The view is valid until the table is next changed.
  support::Result<std::string_view> GetAsString(std::string_view name) const;

  // The table itself; lookups go through GetAsString.
  // Flag name to the value text as written in its record.
  flatMap<std::string_view> flag;
  // Low 32 bits of a flag value to the description of its record.
  flatMap<std::uint32_t> flagDescription;
  // The highest low-32-bit flag value stored so far.
  std::uint32_t hi = 0;
};

// An empty table.
FlagParser NewFlagParser();

}  // namespace assembler
