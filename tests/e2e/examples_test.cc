// The bundled programs in examples/: each NAME.asm, assembled by the built
// asm binary (with -f NAME.csv when that file exists), must give exactly
// the bytes of NAME.hex, which is written in the golden files' hex format.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "golden.h"
#include "spawn.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamplesDir = fs::path(ASM_SOURCE_DIR) / "examples";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> programs() {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(kExamplesDir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".asm") out.push_back(it->path().stem().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class Example : public testing::TestWithParam<std::string> {};

TEST_P(Example, AssemblesToItsHexFile) {
  const std::string name = GetParam();
  const fs::path hexPath = kExamplesDir / (name + ".hex");
  ASSERT_TRUE(fs::exists(hexPath)) << "every example needs its expected bytes: " << hexPath;
  // The golden reader decodes the hex, comments and all, as a stdout section.
  golden::File expected;
  expected.sections.push_back({"stdout", lines(e2e::ReadBytes(hexPath))});
  support::Result<golden::Case> decoded = golden::Interpret(expected);
  ASSERT_TRUE(decoded) << hexPath.string() << ": " << decoded.error().Message();

  const char* base = getenv("TMPDIR");
  std::string tmp = std::string(base && *base ? base : "/tmp") + "/asm-examples-XXXXXX";
  ASSERT_NE(mkdtemp(tmp.data()), nullptr) << "mkdtemp: " << errno;
  e2e::Command command;
  command.binary = ASM_BINARY;
  command.argv = {"asm"};
  if (fs::exists(kExamplesDir / (name + ".csv")))
    command.argv.insert(command.argv.end(), {"-f", name + ".csv"});
  command.argv.push_back(name + ".asm");
  command.cwd = kExamplesDir.string();
  command.stdoutPath = tmp + "/stdout";
  command.stderrPath = tmp + "/stderr";
  e2e::Outcome outcome = e2e::Spawn(command);
  const std::string out = e2e::ReadBytes(command.stdoutPath);
  const std::string err = e2e::ReadBytes(command.stderrPath);
  std::error_code ec;
  fs::remove_all(tmp, ec);

  ASSERT_TRUE(outcome.error.empty()) << outcome.error;
  EXPECT_EQ(outcome.status, 0) << "standard error:\n" << err;
  EXPECT_EQ(golden::HexLines(out), golden::HexLines(decoded->stdoutBytes)) << "bytes (hex)";
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, testing::ValuesIn(programs()), testName);

}  // namespace
