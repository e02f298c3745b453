// The asm-dis tool in-process: its JSON document is well-formed and says
// what the text form says, lines, blocks, notes and errors alike, whatever
// bytes the path holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "decode.h"
#include "driver.h"
#include "support/writer.h"
#include "tests/support/files.h"

namespace {

using nlohmann::json;

// Runs asm-dis in-process on files in a temporary directory. A test writes its bytes with write,
// hands the path it gets back to run, and then reads the exit status and both streams, which stay
// in out_ and err_ until the next run.
class AsmDisRun : public testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = tmp_ / name;
    EXPECT_TRUE(testsupport::WriteBytes(path, bytes)) << path;
    return path;
  }
  int run(std::vector<std::string> args) {
    // Fresh writers, so a second run in the same test does not append to the output of the first.
    out_ = support::StringWriter();
    err_ = support::StringWriter();
    std::vector<std::string_view> views{"asm-dis"};
    // The views point into args, which lives until Run has returned.
    for (const std::string& a : args) views.push_back(a);
    return asmdis::Run(views, out_, err_);
  }

  testsupport::TempDir tmp_{"asm-dis-unit"};
  support::StringWriter out_, err_;
};

// The source column of the text listing, line by line.
std::vector<std::string> sourceLines(std::string_view listing) {
  std::vector<std::string> out;
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    std::string_view line = listing.substr(0, end);
    // Cuts at the first two blanks followed by #. A line without them stays whole, since find then
    // gives npos. The loop below takes off the padding that is left.
    line = line.substr(0, line.find("  #"));
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    out.emplace_back(line);
    // Steps over the newline as well, so each line has to end in one.
    listing.remove_prefix(end + 1);
  }
  return out;
}

TEST_F(AsmDisRun, JsonSaysWhatTheTextSays) {
  struct Case {
    std::string_view name, hex;
    int status;
  };
  const Case cases[] = {
      // An instruction, a block of two entries, an instruction.
      {"block",
       "00 06 01 61 00 0a 01 62 01 31 00 0a 01 63 01 30 00 07 00 08 00 01 31 00 08 01 5f 01 30 00 "
       "07",
       0},
      // Two cuttings, so a note.
      {"note", "00 00 01 61 00 00 02 01 08 00", 0},
      // Stops short at 0x0002.
      {"partial", "00 07 05 00", 1},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write(std::string(c.name) + ".bin", testutil::Bytes(c.hex));
    ASSERT_EQ(run({path}), c.status);
    const std::vector<std::string> text = sourceLines(out_.data);
    // Copied, like the lines above, because the --json run below replaces both writers.
    const std::string errors = err_.data;
    ASSERT_EQ(run({"--json", path}), c.status);
    // With --json the error and the notes go into the document, so standard error is empty even
    // for partial, which exits with 1.
    EXPECT_EQ(err_.data, "");
    const json doc = json::parse(out_.data, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << out_.data;
    EXPECT_EQ(doc["file"], path);
    std::vector<std::string> lines;
    for (const json& line : doc["lines"]) {
      if (line["kind"] == "instruction") {
        lines.push_back(line["text"]);
        continue;
      }
      ASSERT_EQ(line["kind"], "menu-block");
      // The text form gives each entry a line of its own, so a block is flattened into its entries
      // before the comparison.
      for (const json& entry : line["entries"]) lines.push_back(entry["text"]);
    }
    EXPECT_EQ(lines, text);
    EXPECT_EQ(doc["partial"], c.status != 0);
    EXPECT_EQ(doc["error"].is_null(), c.status == 0);
    if (!doc["error"].is_null()) {
      // Searched for rather than compared, as standard error can hold more than the bare message.
      EXPECT_NE(errors.find(doc["error"]["message"].get<std::string>()), std::string::npos);
    }
    EXPECT_EQ(doc["notes"].size(), c.name == "note" ? 1u : 0u);
    for (const json& note : doc["notes"]) {
      EXPECT_NE(errors.find(note["message"].get<std::string>()), std::string::npos);
    }
  }
}

TEST_F(AsmDisRun, JsonPathThatIsNotUtf8) {
  // The byte 0xff can stand nowhere in UTF-8. The file is written and opened under its raw name;
  // only the document shows U+FFFD (ef bf bd) in that byte's place.
  const std::string path = write("we\xffird.bin", testutil::Bytes("00 07"));
  ASSERT_EQ(run({"--json", path}), 0);
  const json doc = json::parse(out_.data, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << out_.data;
  EXPECT_EQ(doc["file"], tmp_ / "we\xef\xbf\xbdird.bin");
}

}  // namespace

// Bytes cut two ways every ten bytes: the first ten notes are shown, the
// rest counted in one line after them, and in the document as more_notes.
TEST_F(AsmDisRun, NotesPastTheFirstTenAreCounted) {
  struct Case {
    std::size_t units;
    std::string_view last;  // standard error's last line, after the path
    std::size_t more;
  };
  // The literal is split after \x01 because the escape would otherwise take the a as another hex
  // digit. The length is given because the bytes begin with a NUL.
  const std::string unit(
      "\x00\x00\x01"
      "a\x00\x00\x02\x01\x08\x00",
      10);
  // A unit is ten bytes, so the tenth starts at 90, which is 0x005a, and its note is the last one
  // shown. Of 5000 units, 5000 - 10 = 4990 are only counted.
  const Case cases[] = {
      {10,
       ":0x005a: note: ambiguous cutting: the instruction at 0x005a ends at 0x005e here "
       "and could end at 0x005f",
       0},
      {11, ": note: ... and 1 more ambiguous cutting", 1},
      {5000, ": note: ... and 4990 more ambiguous cuttings", 4990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    std::string bytes;
    for (std::size_t i = 0; i < c.units; ++i) bytes += unit;
    const std::string path = write("amb.bin", bytes);
    ASSERT_EQ(run({path}), 0);
    std::string_view err = err_.data;
    ASSERT_TRUE(err.ends_with('\n'));
    // With the final newline gone, rfind stops at the one before the last line.
    err.remove_suffix(1);
    EXPECT_EQ(err.substr(err.rfind('\n') + 1), path + std::string(c.last));
    // Ten notes, plus the counting line if some are left over. This reads err_.data, which still
    // has its final newline.
    EXPECT_EQ(std::count(err_.data.begin(), err_.data.end(), '\n'), c.more > 0 ? 11 : 10);

    ASSERT_EQ(run({"--json", path}), 0);
    const json doc = json::parse(out_.data);
    EXPECT_EQ(doc["notes"].size(), 10u);
    EXPECT_EQ(doc.value("more_notes", std::size_t{0}), c.more);
    // The default of 0 above hides whether the key is there; with nothing left over it must be
    // absent, not 0.
    EXPECT_EQ(doc.contains("more_notes"), c.more > 0);
  }
}
