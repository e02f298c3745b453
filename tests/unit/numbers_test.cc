// Digit conversion: the base-8 rule for a leading zero, which fault is
// reported when reading left to right, the field limits, and the signed
// reading of flag values.
#include "support/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

TEST(ParseUnsigned, ReadsBaseAndLimitsLeftToRight) {
  constexpr std::uint64_t kFlag = 255;
  constexpr std::uint64_t kSize = 4294967295u;
  constexpr std::uint64_t kAll = UINT64_MAX;
  struct Case {
    std::string_view text;
    std::uint64_t max;
    std::uint64_t value;  // when `reason` is empty
    std::string_view reason;
  };
  const Case cases[] = {
      {"0", kFlag, 0, ""},
      {"00", kFlag, 0, ""},
      {"7", kFlag, 7, ""},
      {"010", kSize, 8, ""},
      {"0000000000000000000000001", kFlag, 1, ""},  // zeros never overflow
      {"255", kFlag, 255, ""},
      {"0377", kFlag, 255, ""},
      {"256", kFlag, 0, "value out of range"},
      {"0400", kFlag, 0, "value out of range"},
      {"4294967295", kSize, 4294967295u, ""},
      {"037777777777", kSize, 4294967295u, ""},
      {"4294967296", kSize, 0, "value out of range"},
      {"040000000000", kSize, 0, "value out of range"},
      {"99999999999", kSize, 0, "value out of range"},
      {"18446744073709551615", kAll, UINT64_MAX, ""},
      {"18446744073709551616", kAll, 0, "value out of range"},
      {"08", kSize, 0, "invalid syntax"},
      {"0779", kSize, 0, "invalid syntax"},
      // The first fault from the left decides.
      {"04009", kFlag, 0, "value out of range"},  // 0400 is past 255 before the 9
      {"0479", kFlag, 0, "invalid syntax"},       // the 9 comes before 047 passes 255
      {"9999x", kFlag, 0, "value out of range"},
      {"1x999", kFlag, 0, "invalid syntax"},
      {"", kSize, 0, "invalid syntax"},
      {"-1", kSize, 0, "invalid syntax"},
      {"0x10", kSize, 0, "invalid syntax"},
      {" 1", kSize, 0, "invalid syntax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    support::Result<std::uint64_t> value = support::ParseUnsigned(c.text, c.max);
    if (c.reason.empty()) {
      ASSERT_TRUE(value) << value.error().Message();
      EXPECT_EQ(*value, c.value);
      continue;
    }
    ASSERT_FALSE(value) << *value;
    EXPECT_EQ(
        value.error().Message(),
        std::string("ParseUnsigned: parsing \"").append(c.text).append("\": ").append(c.reason));
    // The fault as data says what the words say.
    EXPECT_EQ(support::NumberFaultText(support::NumberFaultOf(value.error())), c.reason);
  }
}

TEST(ParseUnsigned, QuotesTheTextInItsMessage) {
  support::Result<std::uint64_t> value = support::ParseUnsigned("1\"\n", 255);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().Message(), R"(ParseUnsigned: parsing "1\"\n": invalid syntax)");
}

TEST(ParseInt64, SignDigitsAndRange) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+9", 9},
      {"007", 7},  // base 10 here, leading zeros or not
      {"-42", -42},
      {"9223372036854775807", INT64_MAX},
      {"+09223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x10", std::nullopt},
      {"1_000", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(support::ParseInt64(c.text), c.value);
  }
}

}  // namespace
