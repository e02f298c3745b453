// Fuzz target: loading a flag translation file of arbitrary content. A
// failed load must give one of the documented messages; whatever was stored,
// by a failed load too, must be a table in which every name reads back its
// own value and every value is an integer of at least 8; the same bytes
// loaded from memory must give the same table. asm-list's checks of the
// same file must place every diagnostic inside it, and warn that a name
// cannot be used exactly when the preprocessor does not translate it where
// a CROAK line names it.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "asm/flag/flag.h"
#include "check/table.h"
#include "fuzz/fuzz.h"
#include "support/numbers.h"
#include "support/progress.h"
#include "support/writer.h"

namespace {

// One file for the whole run, rewritten for each input; in memory where
// /dev/shm exists.
const std::string& inputPath() {
  static const std::string path = [] {
    for (std::string dir : {"/dev/shm", "/tmp"}) {
      std::string pattern = dir + "/flag-fuzz-XXXXXX";
      int fd = mkstemp(pattern.data());
      if (fd < 0) continue;
      close(fd);
      return pattern;
    }
    fuzz::Fail(__FILE__, __LINE__, "mkstemp", "no directory for the input file");
  }();
  return path;
}

void writeInput(std::string_view bytes) {
  int fd = open(inputPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0, "cannot open the input file");
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    FUZZ_CHECK(n > 0, "cannot write the input file");
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

bool skipNumber(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  text.remove_prefix(digits);
  return digits > 0;
}

bool skip(std::string_view& text, std::string_view part) {
  if (!text.starts_with(part)) return false;
  text.remove_prefix(part.size());
  return true;
}

// "[record on line N; ]parse error on line N, column N: REASON".
bool isSyntaxError(std::string_view message) {
  if (skip(message, "record on line ")) {
    if (!skipNumber(message) || !skip(message, "; ")) return false;
  }
  if (!skip(message, "parse error on line ") || !skipNumber(message) ||
      !skip(message, ", column ") || !skipNumber(message) || !skip(message, ": ")) {
    return false;
  }
  return message == "bare \" in non-quoted-field" ||
         message == "extraneous or missing \" in quoted-field";
}

bool isDocumentedError(std::string_view message) {
  std::string_view rest = message;
  if (skip(rest, "Not enough fields for flag setting in line ")) {
    return skipNumber(rest) && rest.empty();
  }
  return message == "Flag translation value must be numeric" ||
         message == "Minimum flag value is FLAG_USERSTART (8)" || isSyntaxError(message);
}

void checkTable(const assembler::FlagParser& table) {
  std::set<std::string_view> names;
  for (const auto& [name, value] : table.flag) {
    FUZZ_CHECK(names.insert(name).second, "a name is stored twice");
    std::optional<std::int64_t> number = support::ParseInt64(value);
    FUZZ_CHECK(number && *number >= assembler::FLAG_USERSTART, value);
    FUZZ_CHECK(static_cast<std::uint32_t>(*number) <= table.hi, "hi is not the highest value");
    support::Result<std::string_view> found = table.GetAsString(name);
    FUZZ_CHECK(found.ok() && *found == value, "a name does not read back its own value");
  }
}

// Whether the preprocessor translates `name` to its value on a CROAK line,
// by the progress line that a lookup of the whole name writes.
bool translates(const assembler::pre::processor& p, const std::string& name,
                std::string_view value) {
  support::StringWriter log;
  bool rewritten = false;
  {
    support::ProgressLog progress(log);
    rewritten = p.run("CROAK " + name + " 1\n", &progress).ok();
  }
  const std::string line = "translated flag " + name + " to " + std::string(value) + "\n";
  return rewritten && log.data.find(line) != std::string::npos;
}

void checkDiagnostics(const assembler::FlagParser& table) {
  check::Table checked;
  std::vector<check::Diagnostic> diagnostics;
  checked.Load(inputPath(), diagnostics);
  std::size_t unusable = 0;
  for (const check::Diagnostic& d : diagnostics) {
    FUZZ_CHECK(d.File == check::In::Table, "a table diagnostic placed outside the table");
    FUZZ_CHECK(d.Offset <= checked.Text().size(), "a diagnostic past the table's end");
    for (const check::Note& n : d.Notes) {
      FUZZ_CHECK(n.Offset <= checked.Text().size(), "a note past the table's end");
    }
    unusable += d.Name == check::Warning::UnusableFlag;
  }
  const assembler::pre::processor* p = checked.Processor();
  if (p == nullptr || table.flag.size() > 64) return;
  std::size_t usable = 0;
  for (const auto& [name, value] : table.flag) usable += translates(*p, std::string(name), value);
  FUZZ_CHECK(usable + unusable == table.flag.size(),
             "unusable-flag is not given for exactly the names a line cannot name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  writeInput(fuzz::Text(data, size));
  assembler::FlagParser table = assembler::NewFlagParser();
  support::Result<std::int64_t> loaded = table.Load(inputPath());
  if (!loaded) {
    FUZZ_CHECK(isDocumentedError(loaded.error().Message()), loaded.error().Message());
  } else {
    FUZZ_CHECK(*loaded >= 0, "a negative record count");
  }
  checkTable(table);
  checkDiagnostics(table);

  // The same records held in memory (the playground's table) load the same.
  assembler::FlagParser inMemory = assembler::NewFlagParser();
  support::Result<std::int64_t> fromText = inMemory.LoadText(inputPath(), fuzz::Text(data, size));
  FUZZ_CHECK(fromText.ok() == loaded.ok(), "the text and the file load differently");
  FUZZ_CHECK(loaded ? *fromText == *loaded : fromText.error().Message() == loaded.error().Message(),
             "the text and the file give another count or error");
  FUZZ_CHECK(inMemory.hi == table.hi, "the text and the file give another hi");
  for (const auto& [name, value] : table.flag) {
    support::Result<std::string_view> found = inMemory.GetAsString(name);
    FUZZ_CHECK(found.ok() && *found == value, "the text and the file give another value");
  }

  // Loading adds to the table: the same file again changes no value.
  if (!loaded) return 0;
  assembler::FlagParser twice = table;
  support::Result<std::int64_t> again = twice.Load(inputPath());
  FUZZ_CHECK(again.ok() && *again == *loaded, "the second load of a file differs");
  checkTable(twice);
  FUZZ_CHECK(twice.hi == table.hi, "hi changed on the second load");
  for (const auto& [name, value] : table.flag) {
    support::Result<std::string_view> found = twice.GetAsString(name);
    FUZZ_CHECK(found.ok() && *found == value, "the second load changed a value");
  }
  return 0;
}
