// The flag translation table: symbolic flag names to the numbers of the
// machine's user flags, loaded from a comma-separated file of records
// flag,NAME,VALUE[,DESCRIPTION]; other records are counted and ignored.
//
//   assembler::FlagParser table = assembler::NewFlagParser();
//   support::Result<std::int64_t> records = table.Load("flags.csv");
//   if (!records) return records.error();
//   support::Result<std::string_view> value = table.GetAsString("blocked");  // "9"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asm/flag/flat_map.h"
#include "support/result.h"

namespace assembler {

class csvReader;

// Flags 0 to 7 belong to the machine; a translation starts at this value.
inline constexpr std::int64_t FLAG_USERSTART = 8;

// What a load saw besides the flags it stored, for a tool that explains a
// table to its author: where each record began and what was ignored.
struct LoadNotes {
  struct Record {
    int Line = 0;       // the file line the record began on, from 1
    std::string First;  // its first field, cut at kFirstBytes
    std::size_t Fields = 0;
  };
  // A flag record as stored: its name, its line and its value text. A later
  // record of a name replaces the value of an earlier one.
  struct Flag {
    std::string Name;
    int Line = 0;
    std::string Value;
  };
  static constexpr std::size_t kFirstBytes = 64;
  std::vector<Record> Ignored;  // records not starting with "flag"
  std::vector<Flag> Flags;      // each flag record, in file order
  int FailedLine = 0;           // the line of the record that stopped the load, if one did
};

class FlagParser {
 public:
  // Reads the records of the file at `path` into the table, adding to what it
  // holds. Returns the number of records read, or the first open, read,
  // syntax or record error; flags stored before an error stay stored. A
  // table that memory cannot hold fails as "read PATH: cannot allocate
  // memory".
  // `notes`, when given, is filled as the records are read.
  support::Result<std::int64_t> Load(std::string_view path, LoadNotes* notes = nullptr);
  // The same for records held in `text`, read as if they were the file
  // `path` (which errors name).
  support::Result<std::int64_t> LoadText(std::string_view path, std::string_view text,
                                         LoadNotes* notes = nullptr);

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

 private:
  support::Result<std::int64_t> loadFile(std::string_view path, LoadNotes* notes);
  support::Result<std::int64_t> load(csvReader& reader, std::size_t room, LoadNotes* notes);
};

// An empty table.
FlagParser NewFlagParser();

}  // namespace assembler
