// The bundled programs in examples/: each NAME.asm, assembled by the built
// asm binary (with -f NAME.csv when that file exists), must give exactly
// the writes of NAME.hex, which is written in the golden files' hex format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "golden.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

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
  // The golden reader takes the writes, comments and all, as a stdout block.
  support::Result<std::vector<std::string>> expected =
      golden::ParseWrites(lines(testsupport::ReadBytes(hexPath)));
  ASSERT_TRUE(expected) << hexPath.string() << ": " << expected.error().Message();

  testsupport::Command command;
  command.binary = ASM_BINARY;
  command.argv = {"asm"};
  if (fs::exists(kExamplesDir / (name + ".csv")))
    command.argv.insert(command.argv.end(), {"-f", name + ".csv"});
  command.argv.push_back(name + ".asm");
  command.cwd = kExamplesDir.string();
  command.out = testsupport::Redirect::Writes();
  testsupport::Outcome outcome = testsupport::Run(command);

  ASSERT_TRUE(outcome.error.empty()) << outcome.error;
  EXPECT_EQ(outcome.status, 0) << "standard error:\n" << outcome.err;
  EXPECT_EQ(golden::WriteLines(outcome.outWrites), golden::WriteLines(*expected))
      << "writes, one per line";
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
