// Loading a workspace's flag table twice over: once as asm-list loads it,
// for the checks and the table's diagnostics, once as the flag loader
// stores it, for what an editor shows of a flag and where it stands.
#include "lsp/flags.h"

#include <sys/stat.h>

#include "asm/flag/flag.h"
#include "support/numbers.h"

namespace lsp {

FlagTable::stamp FlagTable::stampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, st.st_ino, st.st_size, st.st_mtim};
}

std::unique_ptr<FlagTable> FlagTable::Load(std::string path) {
  auto t = std::make_unique<FlagTable>();
  t->path_ = std::move(path);
  t->stamp_ = stampOf(t->path_);
  t->missing_ = !t->stamp_.exists;
  if (t->missing_) return t;
  t->table_.Load(t->path_, t->diagnostics_);
  if (t->table_.Processor() == nullptr) return t;
  assembler::FlagParser parser = assembler::NewFlagParser();
  assembler::LoadNotes notes;
  if (!parser.Load(t->path_, &notes)) return t;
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
