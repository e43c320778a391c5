// The nine-digit rounding of reals, against the C library's "%.9G" on every
// float where the arithmetic changes course.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "numbers/nine_digits.h"
#include "printf_oracle.h"
#include "text/list_output.h"

namespace {

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

struct RoundingCase {
  float magnitude;
  std::uint32_t digits;
  int exponent;
};

void PrintTo(const RoundingCase &c, std::ostream *out) {
  *out << std::bit_cast<std::uint32_t>(c.magnitude);
}

class NineDigitsTest : public testing::TestWithParam<RoundingCase> {};

TEST_P(NineDigitsTest, Rounds) {
  const RoundingCase &c = GetParam();
  const rt::NineDigits rounded = rt::round_to_nine_digits(c.magnitude);
  EXPECT_EQ(rounded.digits, c.digits);
  EXPECT_EQ(rounded.exponent, c.exponent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NineDigitsTest,
    testing::Values(RoundingCase{1.0f, 100000000, 0}, RoundingCase{1e10f, 100000000, 10},
                    // Exactly halfway between two nine-digit values: to the even one.
                    RoundingCase{1048576.125f, 104857612, 6},
                    RoundingCase{1048576.375f, 104857638, 6},
                    // Ten digits ending in an exact 5, 0.001220703125 and
                    // 0.001708984375: to the even one too.
                    RoundingCase{from_bits(0x3aa00000), 122070312, -3},
                    RoundingCase{from_bits(0x3ae00000), 170898438, -3},
                    // 3.7524328149999999974E-31: short of half by less than a
                    // 64-bit power of ten can tell.
                    RoundingCase{from_bits(0x0cf38bfc), 375243281, -31},
                    // Rounds up into the next power of ten: 9.99999999820E-24.
                    RoundingCase{from_bits(0x19416d9a), 100000000, -23},
                    // Past their binade's threshold: the decimal exponent is one
                    // more than the binade's least value has.
                    RoundingCase{16777215.0f, 167772150, 7},
                    RoundingCase{12345679020032.0f, 123456790, 13},
                    RoundingCase{std::numeric_limits<float>::denorm_min(), 140129846, -45},
                    RoundingCase{std::numeric_limits<float>::min(), 117549435, -38},
                    RoundingCase{std::numeric_limits<float>::max(), 340282347, 38}));

void expect_printf_agrees(std::uint32_t first_bits, std::uint32_t count) {
  char text[rt::kMaxItemLength];
  for (std::uint32_t bits = first_bits; bits - first_bits < count; ++bits) {
    const float value = from_bits(bits);
    ASSERT_EQ(std::string(text, rt::format_real(value, text)),
              testing_support::expected_real_item(value))
        << "bits " << bits;
  }
}

// A few hundred floats on either side of every power of ten, where the
// binade's threshold decides the decimal exponent and rounding may carry.
TEST(NineDigitsRangeTest, AroundEveryPowerOfTen) {
  for (int power = -45; power <= 38; ++power) {
    const std::string text = "1e" + std::to_string(power);
    const std::uint32_t near = std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr));
    const std::uint32_t first = near > 300 ? near - 300 : 1;
    expect_printf_agrees(first, near + 300 - first);
  }
}

// Where the way to the digits changes course (nine_digits.cpp says why at
// each step).
TEST(NineDigitsRangeTest, WhereTheArithmeticChangesCourse) {
  // The smallest subnormals, binades of a few floats each, whose
  // significands shift furthest up to their top bit.
  expect_printf_agrees(1, 1 << 16);
  // Where the subnormals meet the normals: a significand shifted up to its
  // binade's top bit, or one that has it.
  expect_printf_agrees(0x00800000u - (1 << 15), 1 << 16);
  // Around 1E-36, where every scale is rounded down: its shortfall must
  // never turn a rounding.
  expect_printf_agrees(std::bit_cast<std::uint32_t>(1e-36f) - (1 << 15), 1 << 16);
  // Around 1E8, where the scales are exact and the point moves to the end
  // of the nine digits.
  expect_printf_agrees(std::bit_cast<std::uint32_t>(1e8f) - (1 << 15), 1 << 16);
  // The largest floats, in a binade where none reaches the next power of
  // ten.
  expect_printf_agrees(0x7f800000u - (1 << 16), 1 << 16);
  // Halfway cases: m/8 with ten significant digits.
  expect_printf_agrees(std::bit_cast<std::uint32_t>(1048576.0f), 1 << 16);
}

// Every value against a decimal counter, one digit a byte, the last in
// the lowest, that adds one as a hand does: a 9 turns to 0 and carries.
TEST(EightDigitsTest, EveryValueAgainstACounter) {
  std::uint64_t counter = 0;
  for (std::uint32_t value = 0; value < 100000000; ++value) {
    const std::uint64_t digits = rt::eight_digits(value);
    if (digits != counter) {
      ADD_FAILURE() << value << ": " << std::hex << digits << ", counted " << counter;
      return;
    }
    for (int place = 0; place < 8; ++place) {
      const std::uint64_t one = std::uint64_t{1} << (8 * place);
      if ((counter >> (8 * place) & 0xff) < 9) {
        counter += one;
        break;
      }
      counter -= 9 * one;
    }
  }
  EXPECT_EQ(counter, 0u) << "the counter wraps round past 99999999";
}

} // namespace
