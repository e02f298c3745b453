// Loading a workspace's flag table twice over: once as the preprocessor the
// checks use, once record by record for what an editor shows of a flag.
#include "lsp/flags.h"

#include <sys/stat.h>

#include "asm/flag/flag.h"

namespace lsp {
namespace {

class records : public assembler::RecordSink {
 public:
  void Take(std::span<const std::string_view> fields, int line) override {
    lastLine = line;
    if (fields.empty() || fields[0] != "flag" || fields.size() < 3) return;
    FlagRecord r{std::string(fields[1]), std::string(fields[2]),
                 fields.size() > 3 ? std::string(fields[3]) : std::string(), line};
    all.push_back(std::move(r));
  }
  std::vector<FlagRecord> all;
  int lastLine = 0;
};

}  // namespace

FlagTable::stamp FlagTable::stampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, st.st_ino, st.st_size, st.st_mtim};
}

FlagTable FlagTable::Load(std::string path) {
  FlagTable table;
  table.path_ = std::move(path);
  table.stamp_ = stampOf(table.path_);
  records seen;
  assembler::FlagParser parser = assembler::NewFlagParser();
  support::Result<std::int64_t> loaded = parser.Load(table.path_, &seen);
  if (!loaded) {
    const support::Error& e = loaded.error();
    TableProblem p;
    p.Message = e.Description();
    p.Missing = e.Kind() == support::ErrorKind::OpenFailed;
    if (e.Kind() == support::ErrorKind::FlagSyntax) {
      p.Line = e.Fields().Line;
      p.Column = e.Fields().Column;
    } else if (!p.Missing && e.Kind() != support::ErrorKind::ReadFailed) {
      p.Line = static_cast<std::size_t>(seen.lastLine);
    }
    table.problem_ = std::move(p);
    return table;
  }
  support::Result<assembler::pre::processor> processor =
      assembler::pre::processor::newProcessor(table.path_);
  if (!processor) {
    // Changed between the two loads: the next check sees the change.
    table.problem_ = TableProblem{0, 0, processor.error().Description(), false};
    return table;
  }
  table.processor_.emplace(std::move(*processor));
  for (FlagRecord& r : seen.all) {
    auto [it, added] = table.byName_.try_emplace(r.Name, table.records_.size());
    if (added) {
      table.records_.push_back(std::move(r));
    } else {
      table.records_[it->second] = std::move(r);
    }
  }
  return table;
}

const FlagRecord* FlagTable::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : &records_[it->second];
}

bool FlagTable::Changed() const { return !(stampOf(path_) == stamp_); }

}  // namespace lsp
