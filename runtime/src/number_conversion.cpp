#include "number_conversion.h"

#include <bit>
#include <charconv>
#include <limits>
#include <system_error>

namespace rt {

namespace {
// Decimal magnitudes beyond these are an infinity or zero in double.
constexpr std::int64_t kOverflowMagnitude = 310;
constexpr std::int64_t kUnderflowMagnitude = -330;

// Every power of ten up to 10^22 is exact in double, and so is every
// integer of up to 15 digits: one multiplication or division of the two is
// then correctly rounded, as the full conversion would round it.
constexpr int kExactDigits = 15;
constexpr std::int64_t kExactScale = 22;
constexpr double kExactPowersOfTen[kExactScale + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Sets the sign bit without a branch: signs in input are as good as random.
double with_sign(double magnitude, bool negative) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) |
                               static_cast<std::uint64_t>(negative) << 63);
}
} // namespace

double to_double(const NumberText &number) {
  const bool negative = number.negative;
  if (number.digit_count == 0)
    return with_sign(0.0, negative);
  if (number.digit_count <= kExactDigits && number.scale >= -kExactScale &&
      number.scale <= kExactScale) [[likely]] {
    const double power = kExactPowersOfTen[number.scale < 0 ? -number.scale : number.scale];
    const double significand = static_cast<double>(number.leading);
    return with_sign(number.scale < 0 ? significand / power : significand * power, negative);
  }

  // Position of the leading digit: the value lies in [10^(m-1), 10^m).
  const std::int64_t magnitude = number.scale + number.digit_count;
  if (magnitude > kOverflowMagnitude)
    return with_sign(std::numeric_limits<double>::infinity(), negative);
  if (magnitude < kUnderflowMagnitude)
    return with_sign(0.0, negative);

  char text[NumberText::kMaxDigits + 8];
  char *end = std::to_chars(text, text + sizeof text, number.leading).ptr;
  for (int i = NumberText::kLeadingDigits; i < number.digit_count; ++i)
    *end++ = number.trailing[i - NumberText::kLeadingDigits];
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, number.scale).ptr;

  double value = 0.0;
  auto [stop, error] = std::from_chars(text, end, value);
  (void)stop;
  if (error == std::errc::result_out_of_range)
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return with_sign(value, negative);
}

bool cut_to_int32(double value, std::int32_t &result) {
  // Cut toward zero, value lands in the range exactly when it lies strictly
  // between -2^31 - 1 and 2^31; the conversion itself cuts, without a call
  // to trunc.
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return false;
  result = static_cast<std::int32_t>(value);
  return true;
}

} // namespace rt
