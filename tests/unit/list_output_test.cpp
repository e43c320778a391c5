/*
 * Checks how reals and integers become list output items, and how items are packed into lines. Two
 * helpers turn a formatter's buffer and returned length into a string, which the tests compare
 * with fixed texts, with a printf oracle, or with what ListReader makes of it. The last test
 * formats items straight into a RecordText and looks at the finished record.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "printf_oracle.h"
#include "reader/list_input.h"
#include "text/list_output.h"

namespace {

std::string real_text(float value) {
  char text[rt::kMaxItemLength];
  // The text ends at the returned length, so nothing here relies on a terminating null.
  return std::string(text, rt::format_real(value, text));
}

std::string integer_text(std::int32_t value) {
  char text[rt::kMaxItemLength];
  return std::string(text, rt::format_integer(value, text));
}

struct RealCase {
  float value;
  const char *text;
};

class RealOutputTest : public testing::TestWithParam<RealCase> {};

TEST_P(RealOutputTest, Formats) { EXPECT_EQ(real_text(GetParam().value), GetParam().text); }

// An item starts with a blank and a sign position, blank or minus. Exponent form begins where the
// decimal exponent reaches 9 or falls below -4: 1e9f gives 1.E+09, and 0.0001f, stored just under
// 1E-4, gives 9.99999975E-05. Negative zero and negative NaN show no sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealOutputTest,
    testing::Values(RealCase{8.0f, "  8."}, RealCase{-8.0f, " -8."}, RealCase{0.5f, "  0.5"},
                    RealCase{1.0f / 3.0f, "  0.333333343"}, RealCase{0.0f, "  0."},
                    RealCase{-0.0f, "  0."}, RealCase{1e10f, "  1.E+10"},
                    RealCase{-1e-5f, " -9.99999975E-06"}, RealCase{123456789.0f, "  123456792."},
                    RealCase{1e9f, "  1.E+09"}, RealCase{99999999.0f, "  100000000."},
                    RealCase{0.0001f, "  9.99999975E-05"},
                    RealCase{std::numeric_limits<float>::denorm_min(), "  1.40129846E-45"},
                    RealCase{std::numeric_limits<float>::max(), "  3.40282347E+38"},
                    RealCase{std::numeric_limits<float>::infinity(), "  INF"},
                    RealCase{-std::numeric_limits<float>::infinity(), " -INF"},
                    RealCase{std::numeric_limits<float>::quiet_NaN(), "  NAN"},
                    RealCase{-std::numeric_limits<float>::quiet_NaN(), "  NAN"}));

// The fast path must agree with the C library's "%.9G" everywhere.
TEST(RealOutputTest, MagnitudeAgreesWithPrintfOnRandomBitPatterns) {
  // A fixed seed draws the same patterns on each run, so a failure can be repeated.
  std::mt19937 random(20261222);
  for (int i = 0; i < 200000; ++i) {
    float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value) || value == 0)
      continue;
    ASSERT_EQ(real_text(value), testing_support::expected_real_item(value))
        << "bits " << std::bit_cast<std::uint32_t>(value);
  }
}

// Nine significant digits are enough: every finite float written as a
// record reads back to the same bits, negative zero as zero.
TEST(RealOutputTest, ReadsBackToTheSameBits) {
  auto read_back = [](float value) {
    std::string line = real_text(value) + "\n";
    rt::InputStream input;
    input.attach_memory(line.data(), line.size());
    rt::ListReader reader;
    // Starting from NaN, a read that stored nothing could not match a finite value.
    float back = std::numeric_limits<float>::quiet_NaN();
    reader.begin(input);
    // EXPECT, because ASSERT returns void and cannot stand in a lambda that returns a value.
    EXPECT_EQ(reader.read_real(back), rt::ListError::None) << line;
    return std::bit_cast<std::uint32_t>(back);
  };
  // Subnormal and normal limits, 1 and its neighbours, 2^24 + 2, values
  // near 10^12 and 10^-11, the negative smallest; then random patterns.
  std::vector<std::uint32_t> patterns = {0x00000001, 0x007fffff, 0x00800000, 0x7f7fffff,
                                         0x3f800000, 0x3f7fffff, 0x3f800001, 0x4b800001,
                                         0x5368d4a5, 0x0d000000, 0x2e0b5c7e, 0x80000001};
  std::mt19937 random(6);
  for (int i = 0; i < 200000; ++i)
    patterns.push_back(static_cast<std::uint32_t>(random()));
  for (std::uint32_t bits : patterns) {
    float value = std::bit_cast<float>(bits);
    if (!std::isfinite(value))
      continue;
    ASSERT_EQ(read_back(value), std::bit_cast<std::uint32_t>(value)) << real_text(value);
  }
  // Written as "  0.", negative zero loses its sign bit, so it cannot pass the loop's comparison
  // and is checked apart.
  EXPECT_EQ(read_back(-0.0f), 0u);
}

TEST(IntegerOutputTest, Formats) {
  EXPECT_EQ(integer_text(0), " 0");
  EXPECT_EQ(integer_text(479001600), " 479001600");
  EXPECT_EQ(integer_text(-1), " -1");
  // The minimum has no positive counterpart in 32 bits, so a plain negation would overflow.
  EXPECT_EQ(integer_text(std::numeric_limits<std::int32_t>::min()), " -2147483648");
}

TEST(RecordTextTest, StartsANewLineWhenAnItemWouldPassColumn80) {
  rt::RecordText record;
  record.clear();
  // Six items fill 78 positions; a seventh would reach 91, past column 80.
  std::string item = real_text(0.333333343f); // 13 positions
  for (int i = 0; i < 7; ++i) {
    record.add_item(rt::format_real(0.333333343f, record.item_slot()));
    // A signal's handler keeps a WRITE's text only once it has ended.
    EXPECT_FALSE(record.ended()) << "after item " << i + 1;
  }
  record.end_record();
  EXPECT_TRUE(record.ended());
  std::string text(record.text(), record.length());
  std::string six;
  for (int i = 0; i < 6; ++i)
    six += item;
  // The wrapped item keeps both its leading blanks after the line break.
  EXPECT_EQ(text, six + "\n" + item + "\n");
}

} // namespace
