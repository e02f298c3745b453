// The listing's bytes are asm's bytes: for every source that asm assembles
// (the bundled examples, the sources of the golden cases, and a generated
// corpus of every operand shape and menu entry form), the hex of asm-list's
// JSON listing, parsed as JSON and taken row by row, must be exactly what
// asm writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "golden.h"
#include "tests/support/files.h"
#include "tests/support/hex.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = ASM_SOURCE_DIR;

struct Run {
  int status = -1;
  std::string out;
  std::string err;
};

Run run(const std::string& binary, std::vector<std::string> argv, const fs::path& dir) {
  testsupport::Command command;
  command.binary = binary;
  command.argv = std::move(argv);
  command.cwd = dir.string();
  testsupport::Outcome outcome = testsupport::Run(command);
  Run r;
  r.status = outcome.signal == 0 ? outcome.status : -1;
  r.out = std::move(outcome.out);
  r.err = std::move(outcome.err);
  return r;
}

// The listing of the one source asm-list was given, parsed as JSON; a
// document that does not parse, or lacks the parts read here, fails.
struct Listing {
  nlohmann::json instructions;
  nlohmann::json diagnostics;
  std::int64_t errors = -1;
};

testing::AssertionResult parseListing(const std::string& text, Listing& out) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return testing::AssertionFailure() << "not JSON:\n" << text;
  if (!doc.is_object() || !doc.contains("sources") || !doc["sources"].is_array() ||
      doc["sources"].size() > 1 || !doc.contains("errors") || !doc["errors"].is_number()) {
    return testing::AssertionFailure() << "not a listing of one source:\n" << text;
  }
  out.errors = doc["errors"].get<std::int64_t>();
  // A table that cannot be loaded: no source is read, the error stands alone.
  if (doc["sources"].empty()) {
    if (!doc.contains("diagnostics") || !doc["diagnostics"].is_array()) {
      return testing::AssertionFailure() << "no source and no diagnostics:\n" << text;
    }
    out.instructions = nlohmann::json::array();
    out.diagnostics = doc["diagnostics"];
    return testing::AssertionSuccess();
  }
  const nlohmann::json& source = doc["sources"][0];
  if (!source.contains("instructions") || !source["instructions"].is_array() ||
      !source.contains("diagnostics") || !source["diagnostics"].is_array()) {
    return testing::AssertionFailure() << "a source without its lists:\n" << text;
  }
  out.instructions = source["instructions"];
  out.diagnostics = source["diagnostics"];
  return testing::AssertionSuccess();
}

// Every instruction's bytes, in order, decoded; a menu block's are those of
// the lines it is listed as.
std::string listedBytes(const nlohmann::json& rows) {
  std::string out;
  for (const nlohmann::json& row : rows) {
    if (row.is_object() && row.contains("lines")) {
      out.append(listedBytes(row["lines"]));
      continue;
    }
    const bool hex = row.is_object() && row.contains("bytes") && row["bytes"].is_string();
    support::Result<std::string> bytes =
        hex ? testsupport::ParseHex(row["bytes"].get<std::string>())
            : support::Result<std::string>(support::Error("no bytes"));
    out.append(bytes ? *bytes : "<" + bytes.error().Message() + ">");
  }
  return out;
}

// The place of the diagnostic that asm's positioned error becomes in the
// JSON listing, or null when asm's error names no source position: "parse
// error: file:L:C: MESSAGE" without -f, "preprocess error:
// preprocessor:L:C: ..." (positions in the source as read) with it. The
// listing words the error its own way and may place it at the word that is
// wrong rather than at the token where reading stopped, on the same line.
nlohmann::json expectedDiagnostic(const std::string& err, bool translated) {
  const std::string prefix = translated ? "preprocess error: preprocessor:" : "parse error: file:";
  const std::size_t at = err.rfind(prefix);
  if (at == std::string::npos) return nullptr;
  std::istringstream in(err.substr(at + prefix.size()));
  std::size_t line = 0, column = 0;
  char colon = 0, colon2 = 0;
  if (!(in >> line >> colon >> column >> colon2) || colon != ':' || colon2 != ':') return nullptr;
  return {{"severity", "error"}, {"line", line}};
}

// Runs both tools on `source` (with `table` when not empty) in `dir`. When
// asm assembles it, the listed bytes must be asm's and there must be no
// error; when asm stops at a positioned error, that error
// is on the line of one of the listing's errors; and the count of errors must be the
// errors listed.
// Returns whether such an error was compared.
bool expectSameBytes(const fs::path& dir, const std::string& source, const std::string& table) {
  std::vector<std::string> args;
  if (!table.empty()) args = {"-f", table};
  args.push_back(source);
  std::vector<std::string> asmArgv{"asm"};
  asmArgv.insert(asmArgv.end(), args.begin(), args.end());
  const Run assembled = run(ASM_BINARY, asmArgv, dir);
  std::vector<std::string> listArgv{"asm-list", "--json"};
  listArgv.insert(listArgv.end(), args.begin(), args.end());
  const Run listed = run(ASM_LIST_BINARY, listArgv, dir);
  EXPECT_EQ(listed.err, "") << "--json writes everything to standard output";
  Listing listing;
  const testing::AssertionResult parsed = parseListing(listed.out, listing);
  EXPECT_TRUE(parsed);
  if (!parsed) return false;
  nlohmann::json errors = nlohmann::json::array();
  for (const nlohmann::json& d : listing.diagnostics) {
    if (d.is_object() && d.contains("severity") && d["severity"] == "error") errors.push_back(d);
  }
  EXPECT_EQ(listing.errors, static_cast<std::int64_t>(errors.size())) << listed.out;
  if (assembled.status != 0) {
    EXPECT_EQ(listed.status, 1) << listed.out;
    const nlohmann::json diagnostic = expectedDiagnostic(assembled.err, !table.empty());
    // asm may stop at a later line than the listing's first error (a bad
    // byte is found before a bad line), so its error is on the line of one of them.
    if (!diagnostic.is_null()) {
      auto sameLine = [&](const nlohmann::json& d) {
        return d.value("line", nlohmann::json()) == diagnostic["line"];
      };
      EXPECT_NE(std::find_if(errors.begin(), errors.end(), sameLine), errors.end())
          << diagnostic.dump() << "\n"
          << listed.out;
    }
    return !diagnostic.is_null();
  }
  EXPECT_EQ(listed.status, 0) << listed.out;
  EXPECT_EQ(errors, nlohmann::json::array());
  EXPECT_EQ(testsupport::Hex(listedBytes(listing.instructions)), testsupport::Hex(assembled.out));
  return false;
}

TEST(ListBytes, Examples) {
  testsupport::TempDir tmp("asm-list");  // where the runs write their streams; the sources stay put
  ASSERT_FALSE(tmp.path().empty());
  std::error_code ec;
  int seen = 0;
  for (fs::directory_iterator it(kSourceDir / "examples", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().extension() != ".asm") continue;
    SCOPED_TRACE(it->path().string());
    fs::path table = it->path();
    table.replace_extension(".csv");
    expectSameBytes(tmp.path(), it->path().string(), fs::exists(table) ? table.string() : "");
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

// The source and table of a golden case run as `asm [-f TABLE] SOURCE`.
TEST(ListBytes, GoldenSources) {
  std::error_code ec;
  int compared = 0;
  int errors = 0;
  for (fs::recursive_directory_iterator it(kSourceDir / "tests/golden", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().extension() != ".txt") continue;
    // The disassembler's cases take bytecode, which asm-list refuses as such.
    if (it->path().parent_path().filename() == "dis") continue;
    support::Result<golden::Case> c =
        golden::Interpret(golden::ReadSections(testsupport::ReadBytes(it->path())));
    if (!c || c->input || !c->stdoutTo.empty()) continue;
    std::vector<std::string> args = c->args;
    std::string table;
    if (args.size() == 3 && args[0] == "-f") {
      table = args[1];
      args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') continue;
    SCOPED_TRACE(it->path().string());
    testsupport::TempDir tmp("asm-list");
    ASSERT_FALSE(tmp.path().empty());
    for (const golden::Input& in : c->inputs) {
      fs::create_directories((tmp.path() / in.path).parent_path(), ec);
      if (in.kind == golden::Input::Kind::kFile)
        testsupport::WriteBytes(tmp.path() / in.path, in.bytes);
      if (in.kind == golden::Input::Kind::kCopy) {
        fs::copy_file(kSourceDir / in.bytes, tmp.path() / in.path, ec);
      }
    }
    errors += expectSameBytes(tmp.path(), args[0], table) ? 1 : 0;
    ++compared;
  }
  EXPECT_GT(compared, 30);
  EXPECT_GT(errors, 8);
}

// A small deterministic generator (xorshift) of valid lines: every opcode
// with every operand shape that has an encoding, menu entries of every form
// their kind accepts, runs of entries closed by real lines or by the end,
// and the layout a line may have (leading blanks, comments, CR LF).
class Corpus {
 public:
  explicit Corpus(std::uint32_t seed) : state_(seed) {}

  std::string Source(int lines) {
    std::string out;
    for (int i = 0; i < lines; ++i) {
      if (pick(4) == 0) out.append(pick(2) ? "  " : "\t");
      out.append(pick(3) == 0 ? entry() : real());
      if (pick(5) == 0) out.append(pick(2) ? " # note" : "#x");
      out.append(pick(6) == 0 ? "\r\n" : (pick(8) == 0 ? "\n\n" : "\n"));
    }
    return out;
  }

 private:
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::uint32_t pick(std::uint32_t n) { return next() % n; }

  std::string sym() {
    static const char kFirst[] = "abz_*.^<>";
    static const char kRest[] = "abcXYZ019_";
    if (pick(40) == 0) return std::string(255, 'w');
    std::string s(1, kFirst[pick(sizeof kFirst - 1)]);
    for (std::uint32_t n = pick(8); n > 0; --n) s.push_back(kRest[pick(sizeof kRest - 1)]);
    return s;
  }
  std::string number(std::uint64_t max) {
    static const std::uint64_t kEdges[] = {0,     1,        255,      256,        65535,
                                           65536, 16777215, 16777216, 4294967295u};
    std::uint64_t v = pick(2) ? kEdges[pick(9)] : next();
    v = std::min<std::uint64_t>(v, max);
    if (pick(10) == 0 && v < 0777) {  // a leading zero: octal digits
      std::string s = "0";
      char digits[8];
      int n = 0;
      do {
        digits[n++] = static_cast<char>('0' + v % 8);
        v /= 8;
      } while (v != 0);
      while (n > 0) s.push_back(digits[--n]);
      return s;
    }
    return std::to_string(v);
  }

  // S = symbol, N = number (Size), F = number (Flag).
  std::string operands(const char* shape) {
    std::string out;
    for (const char* c = shape; *c; ++c) {
      out.push_back(' ');
      out.append(*c == 'S' ? sym() : number(*c == 'F' ? 255 : 4294967295u));
    }
    return out;
  }

  std::string real() {
    static const char* kOpcodes[] = {"NOOP", "CATCH", "CROAK", "LOAD", "RELOAD", "MAP",  "MOVE",
                                     "HALT", "INCMP", "MSINK", "MOUT", "MNEXT",  "MPREV"};
    // Every shape with a symbol first, and the number-and-flag one.
    static const char* kShapes[] = {"",    "S",   "SN",   "SS",   "NF",   "SNF",
                                    "SNS", "SSS", "SNFS", "SNSS", "SNFSS"};
    return std::string(kOpcodes[pick(13)]) + operands(kShapes[pick(11)]);
  }

  std::string entry() {
    static const char* kAny[] = {"NS", "NFS", "SS"};
    static const char* kDown[] = {"SSS", "SNSS", "SNFSS", "SNS", "SNFS"};
    static const char* kKinds[] = {"DOWN", "UP", "NEXT", "PREVIOUS"};
    const std::uint32_t kind = pick(4);
    const char* shape = kind == 0 && pick(2) ? kDown[pick(5)] : kAny[pick(3)];
    return std::string(kKinds[kind]) + operands(shape);
  }

  std::uint32_t state_;
};

TEST(ListBytes, GeneratedCorpus) {
  testsupport::TempDir tmp("asm-list");
  ASSERT_FALSE(tmp.path().empty());
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    const std::string source = Corpus(seed * 2654435761u).Source(3000);
    ASSERT_TRUE(testsupport::WriteBytes(tmp.path() / "gen.asm", source));
    // Every generated line is valid, so asm must take the whole source.
    ASSERT_EQ(run(ASM_BINARY, {"asm", "gen.asm"}, tmp.path()).status, 0);
    expectSameBytes(tmp.path(), "gen.asm", "");
  }
}

}  // namespace
