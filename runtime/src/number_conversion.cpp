#include "number_conversion.h"

#include <bit>
#include <charconv>
#include <limits>

// Header-only, correctly rounded and independent of the locale; found as
// its own directory so that a cross build sees no other host header.
#include <fast_float.h>

namespace rt {

namespace {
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
  using Double = fast_float::binary_format<double>;
  if (number.digit_count <= NumberText::kLeadingDigits) {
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
  const std::int64_t magnitude = number.scale + number.digit_count;
  if (magnitude > kOverflowMagnitude)
    return with_sign(std::numeric_limits<double>::infinity(), negative);
  if (magnitude < kUnderflowMagnitude)
    return with_sign(0.0, negative);

  // The rest takes fast_float's whole conversion, from the kept digits and
  // the scale as "ddd...e-n".
  char text[NumberText::kMaxDigits + 24];
  char *end = std::to_chars(text, text + sizeof text, number.leading).ptr;
  for (int i = NumberText::kLeadingDigits; i < number.digit_count; ++i)
    *end++ = number.trailing[i - NumberText::kLeadingDigits];
  if (number.scale != 0) {
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, number.scale).ptr;
  }
  double value = 0.0;
  fast_float::from_chars(text, end, value);
  return with_sign(value, negative);
}
} // namespace

double to_double(const NumberText &number) {
  const bool negative = number.negative;
  if (number.digit_count == 0)
    return with_sign(0.0, negative);

  // Up to 19 digits are exact in the integer, which spares fast_float a
  // second scan of them: its first two steps take leading * 10^scale as
  // they stand. One operation is correctly rounded when both operands are
  // exact doubles. This path is small, so that the reader takes it inline.
  using Double = fast_float::binary_format<double>;
  if (number.digit_count <= NumberText::kLeadingDigits &&
      number.scale >= Double::min_exponent_fast_path() &&
      number.scale <= Double::max_exponent_fast_path() &&
      number.leading <= Double::max_mantissa_fast_path()) [[likely]] {
    const double significand = static_cast<double>(number.leading);
    const double power =
        Double::exact_power_of_ten(number.scale < 0 ? -number.scale : number.scale);
    return with_sign(number.scale < 0 ? significand / power : significand * power, negative);
  }
  return to_double_beyond_fast_path(number);
}

bool cut_to_int32(const NumberText &number, std::int32_t &result) {
  // Digits alone, as counts and exponents are, are their value: no double
  // is needed to tell whether it fits.
  if (number.scale == 0 && number.digit_count <= NumberText::kLeadingDigits) [[likely]] {
    if (number.leading > 2147483648u || (number.leading == 2147483648u && !number.negative))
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
