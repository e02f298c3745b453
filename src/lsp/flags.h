// The flag table of a workspace: the flag preprocessor that the checks run
// through, and each flag's record (value, description and the line it
// stands on) for hovers, completions and "go to definition". A table that
// does not load keeps its error, placed in the file where it can be.
//
//   lsp::FlagTable table = lsp::FlagTable::Load("/src/flags.csv");
//   if (const lsp::FlagRecord* r = table.Find("blocked")) use(r->Value, r->Line);
//   if (table.Changed()) table = lsp::FlagTable::Load(table.Path());
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "asm/pre/processor.h"

namespace lsp {

struct FlagRecord {
  std::string Name, Value, Description;
  int Line = 0;  // from 1
};

// Why a table did not load; Line and Column from 1, 0 where not known.
struct TableProblem {
  std::size_t Line = 0, Column = 0;
  std::string Message;
  bool Missing = false;  // the file could not be opened
};

class FlagTable {
 public:
  static FlagTable Load(std::string path);

  const std::string& Path() const { return path_; }
  // Null unless the table loaded.
  const assembler::pre::processor* Processor() const { return processor_ ? &*processor_ : nullptr; }
  const std::optional<TableProblem>& Problem() const { return problem_; }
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
  std::optional<assembler::pre::processor> processor_;
  std::optional<TableProblem> problem_;
  std::vector<FlagRecord> records_;
  std::unordered_map<std::string, std::size_t> byName_;
};

}  // namespace lsp
