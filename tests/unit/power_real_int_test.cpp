/*
 * Tests power_real_int, which raises a float to a 32-bit integer exponent by repeated squaring in
 * single precision. Results are checked to the last bit, since the order of the roundings is part
 * of what must stay the same. A table covers special values and limits, printed digits show where
 * rounding each step differs from rounding once, and a sweep compares many pairs with a
 * step-by-step model.
 */
#include "power_real_int.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "power_model.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

struct PowerCase {
  float base;
  std::int32_t exponent;
  float expected; // compared bit for bit
};

// GoogleTest calls this to name a failing row, as in "2 ** -149".
void PrintTo(const PowerCase &c, std::ostream *out) { *out << c.base << " ** " << c.exponent; }

class PowerTest : public testing::TestWithParam<PowerCase> {};

TEST_P(PowerTest, MatchesSinglePrecisionSquaring) {
  const PowerCase &c = GetParam();
  float result = power_real_int(c.base, c.exponent);
  // Comparing bits tells -0 from 0, which == would not. No row expects NaN, whose bits may vary.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(result), std::bit_cast<std::uint32_t>(c.expected))
      << c.base << " ** " << c.exponent << " gave " << result;
}

// 2 ** -149 needs the reciprocal taken first: 0.5 multiplied down reaches the smallest subnormal,
// while 2 ** 149 would overflow and its reciprocal be 0. One step further, 2 ** -150 is a tie that
// rounds to even, giving 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PowerTest,
    testing::Values(
        // Exponent 0 is 1 whatever the base.
        PowerCase{0.0f, 0, 1.0f}, PowerCase{-0.0f, 0, 1.0f}, PowerCase{kInf, 0, 1.0f},
        PowerCase{kNaN, 0, 1.0f}, PowerCase{7.5f, 1, 7.5f}, PowerCase{2.0f, 3, 8.0f},
        PowerCase{-2.0f, 3, -8.0f}, PowerCase{2.0f, -1, 0.5f}, PowerCase{3.0f, -1, 1.0f / 3.0f},
        PowerCase{0.5f, -2, 4.0f}, PowerCase{1.5f, 3, 3.375f}, PowerCase{0.0f, -1, kInf},
        PowerCase{-0.0f, -1, -kInf}, PowerCase{-0.0f, -2, kInf}, PowerCase{2.0f, 128, kInf},
        PowerCase{2.0f, -149, std::numeric_limits<float>::denorm_min()},
        PowerCase{2.0f, -150, 0.0f}, PowerCase{-1.0f, kMinInt, 1.0f},
        PowerCase{1.0f, kMinInt, 1.0f},
        PowerCase{1.0f, std::numeric_limits<std::int32_t>::max(), 1.0f},
        PowerCase{2.0f, kMinInt, 0.0f}));

// The square of the single-precision third, not the ninth.
TEST(PowerTest, ThirdsShowTheOrderOfRounding) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9G", static_cast<double>(power_real_int(3.0f, -1)));
  EXPECT_STREQ(text, "0.333333343");
  // A correctly rounded ninth would print 0.111111112.
  std::snprintf(text, sizeof text, "%.9G", static_cast<double>(power_real_int(3.0f, -2)));
  EXPECT_STREQ(text, "0.111111119");
}

TEST(PowerTest, NaNBaseGivesNaN) {
  EXPECT_TRUE(std::isnan(power_real_int(kNaN, 3)));
  EXPECT_TRUE(std::isnan(power_real_int(kNaN, -2)));
}

// Each step is rounded to single precision, so 1.01^9 by squaring is
// 1.09368527, where the correctly rounded power is 1.09368515.
TEST(PowerTest, RoundsEveryStep) {
  char text[32];
  // 9 is binary 1001: three squarings and one multiplication by the base, each rounded.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(power_real_int(1.01f, 9)));
  EXPECT_STREQ(text, "1.09368527");
}

// Against a plain model of its steps (power_model.h) on bases spread over
// every bit pattern, the special values among them, and the exponents that
// input holds most, each bit count of the exponent, and the extremes.
TEST(PowerModelTest, MatchesTheModelOfItsSteps) {
  std::vector<std::int32_t> exponents;
  for (std::int32_t exponent = -40; exponent <= 40; ++exponent)
    exponents.push_back(exponent);
  for (int bits = 6; bits < 31; ++bits) {
    // 2^bits - 1 has all its low bits set, so each squaring is also multiplied in; the negative
    // power of two below has a single bit set.
    exponents.push_back((std::int32_t{1} << bits) - 1);
    exponents.push_back(-(std::int32_t{1} << bits));
  }
  exponents.insert(exponents.end(),
                   {std::numeric_limits<std::int32_t>::max(), kMinInt + 1, kMinInt});
  std::vector<std::uint32_t> bases = {0x00000000, 0x80000000, 0x00000001, 0x007fffff,
                                      0x00800000, 0x3f800000, 0xbf800000, 0x7f7fffff,
                                      0x7f800000, 0xff800000, 0x7fc00000, 0x7f800001};
  // The counter has 64 bits because a 32-bit one would wrap and never pass the limit. The odd
  // stride also varies the low bits of the significand.
  for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 65521)
    bases.push_back(static_cast<std::uint32_t>(bits));
  int differences = 0;
  for (const std::uint32_t bits : bases) {
    const float base = std::bit_cast<float>(bits);
    for (const std::int32_t exponent : exponents) {
      const float result = power_real_int(base, exponent);
      const float model = testing_support::model_power(base, exponent);
      // Each mismatch is counted, but just the first five are printed.
      if (!testing_support::same_float(result, model) && ++differences <= 5)
        ADD_FAILURE() << std::hexfloat << base << " ** " << exponent << ": " << result << ", model "
                      << model;
    }
  }
  EXPECT_EQ(differences, 0);
}

} // namespace
