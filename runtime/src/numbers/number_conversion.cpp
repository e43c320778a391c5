#include "numbers/number_conversion.h"

#include <bit>
#include <charconv>
#include <limits>

// Header-only, correctly rounded and independent of the locale; found as
// its own directory so that a cross build sees no other host header.
#include <fast_float.h>

namespace rt {

namespace {
using Double = fast_float::binary_format<double>;

// Decimal magnitudes beyond these are an infinity or zero in double.
constexpr std::int64_t kOverflowMagnitude = 310;
constexpr std::int64_t kUnderflowMagnitude = -330;

// Sets the sign bit without a branch: signs in input are as good as random.
double with_sign(double magnitude, bool negative) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) |
                               static_cast<std::uint64_t>(negative) << 63);
}

// The digits that one operation does not convert exactly.
[[gnu::noinline]] double to_double_beyond_fast_path(const NumberText &number) {
  const bool negative = number.negative;
  if (number.leading == 0) // and so no text after it
    return with_sign(0.0, negative);
  if (number.trailing_count == 0) {
    // The Eisel-Lemire step rounds correctly or says that it cannot tell.
    const fast_float::adjusted_mantissa rounded =
        fast_float::compute_float<Double>(number.scale, number.leading);
    if (rounded.power2 >= 0) [[likely]] {
      double value;
      fast_float::to_float(negative, rounded, value);
      return value;
    }
  }

  // Position of the leading digit: the value lies in [10^(m-1), 10^m).
  const std::int64_t magnitude = number.scale + number.significant_digits();
  if (magnitude > kOverflowMagnitude)
    return with_sign(std::numeric_limits<double>::infinity(), negative);
  if (magnitude < kUnderflowMagnitude)
    return with_sign(0.0, negative);

  // The rest takes fast_float's whole conversion, from the kept digits and
  // the scale as "ddd...e-n".
  char text[NumberText::kMaxDigits + 24];
  char *end = std::to_chars(text, text + sizeof text, number.leading).ptr;
  for (int i = 0; i < number.trailing_count; ++i)
    *end++ = number.trailing[i];
  if (number.scale != 0) {
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, number.scale).ptr;
  }
  double value = 0.0;
  fast_float::from_chars(text, end, value);
  return with_sign(value, negative);
}

// The same for a number held in registers: out of line, so that its caller
// keeps no NumberText in memory.
[[gnu::noinline]] double to_double_beyond_fast_path(bool negative, std::uint64_t digits,
                                                    std::int64_t scale) {
  NumberText number;
  number.negative = negative;
  number.leading = digits;
  number.scale = scale;
  return to_double_beyond_fast_path(number);
}

// The scales of the one-operation path, between the powers of ten that
// double holds exactly.
constexpr int kFastScale = Double::max_exponent_fast_path();
static_assert(-kFastScale == Double::min_exponent_fast_path());

// For each scale of that path and each sign, digits * 10^scale as digits *
// 10^up / 10^down, one of up and down 0: the multiplier 10^up; how many
// digits at most give a product with it that double holds exactly (none
// but zero once 10^up is beyond 2^53); and the divisor 10^down, with the
// sign. Each an array of its own, at step_index, so that one index, taken
// in one instruction, reads all three. Unsigned, so that a scale below the
// table's wraps round above it, and one test finds both out of it.
constexpr std::uint64_t step_index(std::int64_t scale, bool negative) {
  return 2 * (static_cast<std::uint64_t>(scale) + kFastScale) + negative;
}
struct Steps {
  static constexpr std::uint64_t kCount = step_index(kFastScale + 1, false);
  std::uint64_t most_digits[kCount];
  std::uint64_t multiplier[kCount];
  double divisor[kCount];
};
constexpr Steps kSteps = [] {
  Steps steps{};
  for (int scale = -kFastScale; scale <= kFastScale; ++scale) {
    std::uint64_t multiplier = 1;
    for (int up = 0; up < scale && multiplier <= Double::max_mantissa_fast_path(); ++up)
      multiplier *= 10;
    const bool fits = multiplier <= Double::max_mantissa_fast_path();
    const double divisor = Double::exact_power_of_ten(scale < 0 ? -scale : 0);
    for (int negative = 0; negative < 2; ++negative) {
      const std::uint64_t index = step_index(scale, negative != 0);
      steps.multiplier[index] = fits ? multiplier : 0;
      steps.most_digits[index] = fits ? Double::max_mantissa_fast_path() / multiplier : 0;
      steps.divisor[index] = negative ? -divisor : divisor;
    }
  }
  return steps;
}();
} // namespace

double to_double(bool negative, std::uint64_t digits, std::int64_t scale) {
  // Up to 19 digits are exact in the integer, which spares fast_float a
  // second scan of them. Where the product and the divisor are exact
  // doubles, the one division is correctly rounded. No branch on the sign
  // or on the scale's, both as good as random in input; this path is
  // small, so that the reader takes it inline.
  // A scale moves by one a digit and by the exponent field, far inside
  // 2^62 either way, so that the doubled index cannot wrap round into the
  // table.
  const std::uint64_t index = step_index(scale, negative);
  if (index < Steps::kCount && digits <= kSteps.most_digits[index]) [[likely]] {
    // The sign goes on the divisor: rounding to nearest is the same on
    // either side of zero, and zero divided by it takes the sign too.
    return static_cast<double>(static_cast<std::int64_t>(digits * kSteps.multiplier[index])) /
           kSteps.divisor[index];
  }
  return to_double_beyond_fast_path(negative, digits, scale);
}

double to_double(const NumberText &number) {
  if (number.trailing_count == 0) [[likely]]
    return to_double(number.negative, number.leading, number.scale);
  return to_double_beyond_fast_path(number);
}

bool cut_to_int32(const NumberText &number, std::int32_t &result) {
  // Digits alone, as counts and exponents are, are their value: no double
  // is needed to tell whether it fits.
  if (number.scale == 0 && number.trailing_count == 0) [[likely]] {
    // 2^31 fits only when negative.
    if (number.leading > 2147483647u + static_cast<unsigned>(number.negative))
      return false;
    const std::int64_t magnitude = static_cast<std::int64_t>(number.leading);
    result = static_cast<std::int32_t>(number.negative ? -magnitude : magnitude);
    return true;
  }
  // Cut toward zero, a value lands in the range exactly when it lies
  // strictly between -2^31 - 1 and 2^31; the conversion itself cuts,
  // without a call to trunc.
  const double value = to_double(number);
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return false;
  result = static_cast<std::int32_t>(value);
  return true;
}

} // namespace rt
