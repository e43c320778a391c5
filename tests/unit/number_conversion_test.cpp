// Scanned numbers to double: every step of the conversion (one exact
// operation, the rounding of 19 digits, the whole conversion of longer ones)
// must round as the C library's strtod does, correctly.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "text/list_tokenizer.h"

namespace {

double scanned(const std::string &text) {
  rt::InputStream input;
  input.attach_memory(text.data(), text.size());
  rt::ListItem item;
  EXPECT_EQ(rt::ListTokenizer(input).next(item, rt::ItemType::Real), rt::ListError::None) << text;
  return rt::to_double(item.number);
}

void expect_strtod_agrees(const std::string &text) {
  const double expected = std::strtod(text.c_str(), nullptr);
  ASSERT_EQ(std::bit_cast<std::uint64_t>(scanned(text)), std::bit_cast<std::uint64_t>(expected))
      << text;
}

TEST(NumberConversionTest, AgreesWithStrtodOnHardCases) {
  for (const char *text :
       {"9007199254740993", "9007199254740992.5", "123456789012345e22", "123456789012345e-22",
        "1234567890123456e22", "1e23", "1e-23", "8.98846567431158e307", "2.2250738585072011e-308",
        "4.9e-324", "0.000000000000000000000123456789012345", "-0.1", "-7e-22"})
    expect_strtod_agrees(text);
}

// Up to 22 digits with a point anywhere and scales beyond 10^22: both sides
// of the limits of one exact operation (2^53 and 10^22) and of 19 digits.
TEST(NumberConversionTest, AgreesWithStrtodOnRandomDecimals) {
  std::mt19937_64 random(6);
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 22);
    const int point = static_cast<int>(random() % (digits + 2)); // digits + 1: none
    for (int d = 0; d < digits; ++d) {
      if (d == point)
        text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 4 != 0)
      text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    expect_strtod_agrees(text);
  }
}

} // namespace
