// Result/Status plumbing, the system error text, the decimal builder and the
// progress log's line format and buffering.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "support/progress.h"
#include "support/result.h"
#include "support/text.h"
#include "support/writer.h"

namespace {

support::Status failsWhen(bool fail) {
  if (fail) return support::Error("boom");
  return support::Status::Ok();
}

support::Status forwards(bool fail) {
  SUPPORT_RETURN_IF_ERROR(failsWhen(fail));
  return support::Status::Ok();
}

TEST(Result, CarriesValueOrFirstError) {
  support::Result<int> good = 7;
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 7);
  support::Result<int> bad = support::Error("no");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "no");
  EXPECT_TRUE(forwards(false).ok());
  support::Status st = forwards(true);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), "boom");
}

TEST(Text, DecimalAndSystemErrors) {
  struct Case {
    std::uint64_t value;
    std::string_view text;
  };
  const Case cases[] = {{0, "0"},
                        {7, "7"},
                        {4294967295u, "4294967295"},
                        {18446744073709551615u, "18446744073709551615"}};
  for (const auto& c : cases) EXPECT_EQ(support::UintText(c.value), c.text);
  EXPECT_EQ(support::SystemError("open", "missing.asm", ENOENT).Message(),
            "open missing.asm: no such file or directory");
}

std::int64_t fixedClock() { return 86400 + 3600 + 61; }

TEST(ProgressLog, FormatsLocalTimeAndWritesOnFlushOnly) {
  setenv("TZ", "UTC", 1);
  tzset();
  support::ProgressLog log;
  support::StringWriter out;
  log.SetWriter(&out);
  log.SetClock(fixedClock);
  log.Line("preprocessor done");
  support::AppendUint(log.Begin().append("parsed total "), 16);
  log.End();
  EXPECT_EQ(out.writes, 0u);
  log.Flush();
  log.Flush();  // nothing left: no empty write
  EXPECT_EQ(out.writes, 1u);
  EXPECT_EQ(out.data,
            "1970/01/02 01:01:01 preprocessor done\n"
            "1970/01/02 01:01:01 parsed total 16\n");
}

}  // namespace
