#include "number_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace rt {

namespace {
// Decimal magnitudes beyond these are an infinity or zero in double.
constexpr std::int64_t kOverflowMagnitude = 310;
constexpr std::int64_t kUnderflowMagnitude = -330;
} // namespace

double to_double(const NumberText &number) {
  const double sign = number.negative ? -1.0 : 1.0;
  if (number.digit_count == 0)
    return sign * 0.0;
  // Position of the leading digit: the value lies in [10^(m-1), 10^m).
  const std::int64_t magnitude = number.scale + number.digit_count;
  if (magnitude > kOverflowMagnitude)
    return sign * std::numeric_limits<double>::infinity();
  if (magnitude < kUnderflowMagnitude)
    return sign * 0.0;

  char text[NumberText::kMaxDigits + 8];
  char *end = text;
  for (int i = 0; i < number.digit_count; ++i)
    *end++ = number.digits[i];
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, number.scale).ptr;

  double value = 0.0;
  auto [stop, error] = std::from_chars(text, end, value);
  (void)stop;
  if (error == std::errc::result_out_of_range)
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return sign * value;
}

bool cut_to_int32(double value, std::int32_t &result) {
  const double cut = std::trunc(value);
  if (!(cut >= -2147483648.0 && cut <= 2147483647.0))
    return false;
  result = static_cast<std::int32_t>(cut);
  return true;
}

} // namespace rt
