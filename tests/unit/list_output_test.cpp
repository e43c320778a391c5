#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

#include "list_output.h"

namespace {

std::string real_text(float value) {
  char text[rt::kMaxItemLength];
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
                    RealCase{std::numeric_limits<float>::quiet_NaN(), "  NAN"}));

// The fast path must agree with the C library's "%.9G" everywhere.
TEST(RealOutputTest, MagnitudeAgreesWithPrintfOnRandomBitPatterns) {
  std::mt19937 random(20261222);
  for (int i = 0; i < 200000; ++i) {
    float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value) || value == 0)
      continue;
    char expected[64];
    int n = std::snprintf(expected, sizeof expected, "%.9G", std::fabs(static_cast<double>(value)));
    std::string magnitude = real_text(value).substr(2);
    std::string printed(expected, static_cast<std::size_t>(n));
    if (printed.find('.') == std::string::npos) {
      std::size_t e = printed.find('E');
      printed.insert(e == std::string::npos ? printed.size() : e, ".");
    }
    ASSERT_EQ(magnitude, printed) << "bits " << std::bit_cast<std::uint32_t>(value);
  }
}

TEST(IntegerOutputTest, Formats) {
  EXPECT_EQ(integer_text(0), " 0");
  EXPECT_EQ(integer_text(479001600), " 479001600");
  EXPECT_EQ(integer_text(-1), " -1");
  EXPECT_EQ(integer_text(std::numeric_limits<std::int32_t>::min()), " -2147483648");
}

TEST(RecordTextTest, StartsANewLineWhenAnItemWouldPassColumn80) {
  rt::RecordText record;
  record.clear();
  std::string item = real_text(0.333333343f); // 13 positions
  for (int i = 0; i < 7; ++i)
    record.add_item(item.data(), item.size());
  record.end_record();
  std::string text(record.text(), record.length());
  std::string six;
  for (int i = 0; i < 6; ++i)
    six += item;
  EXPECT_EQ(text, six + "\n" + item + "\n");
}

} // namespace
