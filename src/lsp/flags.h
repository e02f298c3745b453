// The flag table of a workspace: asm-list's view of it (the preprocessor
// that the checks run through, and the table's own diagnostics, placed in
// its text), and each flag's record (value, description and the line it
// stands on) for hovers, completions and "go to definition". Only a regular
// file of at most MAX_TABLE bytes is read; anything else is a diagnostic.
//
//   std::unique_ptr<lsp::FlagTable> table = lsp::FlagTable::Load("/src/flags.csv");
//   if (const lsp::FlagRecord* r = table->Find("blocked")) use(r->Value, r->Line);
//   if (table->Changed()) table = lsp::FlagTable::Load(table->Path());
#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/diagnostic.h"
#include "check/table.h"

namespace lsp {

// The largest flag table loaded: a workspace may hold anything under the name.
inline constexpr off_t MAX_TABLE = off_t{16} << 20;

struct FlagRecord {
  std::string Name, Value, Description;
  int Line = 0;  // from 1
};

class FlagTable {
 public:
  static std::unique_ptr<FlagTable> Load(std::string path);

  const std::string& Path() const { return path_; }
  // asm-list's table, for the checks; null unless it loaded.
  const check::Table* Loaded() const { return table_.Processor() ? &table_ : nullptr; }
  const check::Table& Table() const { return table_; }
  // The table's own errors and warnings; none for a file that is not there.
  const std::vector<check::Diagnostic>& Diagnostics() const { return diagnostics_; }
  bool Missing() const { return missing_; }
  // The record that the table keeps for `name`: the last one of that name.
  const FlagRecord* Find(std::string_view name) const;
  const std::vector<FlagRecord>& Records() const { return records_; }
  // Whether the file is no longer the one loaded (written, replaced, made or removed).
  bool Changed() const;

 private:
  struct stamp {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};
    bool operator==(const stamp& o) const {
      return exists == o.exists && inode == o.inode && size == o.size &&
             modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
  };
  static stamp stampOf(const std::string& path);

  std::string path_;
  stamp stamp_;
  bool missing_ = false;
  check::Table table_;
  std::vector<check::Diagnostic> diagnostics_;
  std::vector<FlagRecord> records_;
  std::unordered_map<std::string, std::size_t> byName_;
};

}  // namespace lsp
