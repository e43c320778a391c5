#include "nine_digits.h"

#include <bit>
#include <compare>
#include <cstring>

namespace rt {

namespace {
// An unsigned 128-bit integer in two halves: 32-bit targets have no native
// one. Only the few operations the scaling needs.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
  friend constexpr auto operator<=>(const Wide &, const Wide &) = default;
};

// The whole product of two 64-bit integers.
constexpr Wide multiply(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  const auto product = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  constexpr std::uint64_t kLowHalf = 0xffffffff;
  const std::uint64_t low_by_low = (a & kLowHalf) * (b & kLowHalf);
  const std::uint64_t low_by_high = (a & kLowHalf) * (b >> 32);
  const std::uint64_t high_by_low = (a >> 32) * (b & kLowHalf);
  const std::uint64_t middle =
      (low_by_low >> 32) + (low_by_high & kLowHalf) + (high_by_low & kLowHalf);
  return {(a >> 32) * (b >> 32) + (low_by_high >> 32) + (high_by_low >> 32) + (middle >> 32),
          (middle << 32) | (low_by_low & kLowHalf)};
#endif
}

// value * factor, where the product fits in 128 bits.
constexpr Wide multiply(Wide value, std::uint64_t factor) {
  Wide product = multiply(value.low, factor);
  product.high += value.high * factor;
  return product;
}

constexpr Wide subtract(Wide value, Wide subtrahend) {
  return {value.high - subtrahend.high - (value.low < subtrahend.low ? 1 : 0),
          value.low - subtrahend.low};
}

constexpr std::uint64_t kLowestNine = 100000000;
constexpr std::uint64_t kLowestTen = 1000000000;
constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

// The scales that round_to_nine_digits takes: from the largest float,
// 3.4E+38, to the smallest subnormal, 1.4E-45.
constexpr int kLeastScale = -30;
constexpr int kMostScale = 53;

// 10^scale as significand * 2^binary, the significand of 64 bits with its
// top bit set, rounded down: exact up to 10^27, and otherwise short of
// 10^scale by less than a part in 2^63.
struct PowerOfTen {
  std::uint64_t significand;
  int binary;
};

constexpr auto kPowersOfTen = [] {
  struct Table {
    PowerOfTen power[kMostScale - kLeastScale + 1];
  } table{};
  Wide five[kMostScale + 1]{{0, 1}};
  for (int i = 1; i <= kMostScale; ++i)
    five[i] = multiply(five[i - 1], 5);
  for (int scale = kLeastScale; scale <= kMostScale; ++scale) {
    PowerOfTen &power = table.power[scale - kLeastScale];
    if (scale >= 0) {
      // 10^scale = 5^scale * 2^scale: the top 64 bits of the power of five.
      const Wide exact = five[scale];
      const int width =
          exact.high != 0 ? 64 + std::bit_width(exact.high) : std::bit_width(exact.low);
      power.significand = width <= 64 ? exact.low << (64 - width)
                          : width == 64
                              ? exact.low
                              : (exact.high << (128 - width)) | (exact.low >> (width - 64));
      power.binary = scale + width - 64;
    } else {
      // 10^scale = 2^scale / 5^-scale: 64 bits of the quotient by long
      // division, from its first bit set.
      const Wide divisor = five[-scale];
      Wide rest{0, 1};
      int taken = 0;
      int position = 0;
      while (taken < 64) {
        rest = Wide{(rest.high << 1) | (rest.low >> 63), rest.low << 1};
        ++position;
        const bool one = rest >= divisor;
        if (one)
          rest = subtract(rest, divisor);
        if (one || taken > 0) {
          power.significand = (power.significand << 1) | (one ? 1 : 0);
          ++taken;
        }
      }
      power.binary = scale - position;
    }
  }
  return table;
}();

// The exponents of floats, from 1.4E-45 to 3.4E+38, and their text:
// single precision needs two digits at most.
constexpr int kLeastExponent = -45;
constexpr int kMostExponent = 38;
constexpr auto kExponentTexts = [] {
  struct Table {
    char text[kMostExponent - kLeastExponent + 1][4];
  } table{};
  for (int exponent = kLeastExponent; exponent <= kMostExponent; ++exponent) {
    char *text = table.text[exponent - kLeastExponent];
    const int magnitude = exponent < 0 ? -exponent : exponent;
    text[0] = 'E';
    text[1] = exponent < 0 ? '-' : '+';
    text[2] = static_cast<char>('0' + magnitude / 10);
    text[3] = static_cast<char>('0' + magnitude % 10);
  }
  return table;
}();

// Eight decimal digits of value, below 10^8, one a byte of the result, the
// first in the highest byte: split in halves, quarters and eighths, each
// step on every lane of the word at once. A lane's quotient q of x by d
// goes above its rest as x + q * (2^w - d), for lanes of w bits; each
// quotient is a multiplication that is exact for the lane's range.
std::uint64_t eight_digits(std::uint32_t value) {
  const std::uint64_t high = value / 10000;
  const std::uint64_t halves = value + high * ((std::uint64_t{1} << 32) - 10000);
  // Lanes of 32 bits below 10^4: x / 100 = x * 5243 >> 19.
  const std::uint64_t hundreds = (halves * 5243 >> 19) & 0x0000007f0000007fu;
  const std::uint64_t quarters = halves + hundreds * (0x10000 - 100);
  // Lanes of 16 bits below 100: x / 10 = x * 103 >> 10.
  const std::uint64_t tens = (quarters * 103 >> 10) & 0x000f000f000f000fu;
  return quarters + tens * (0x100 - 10);
}
} // namespace

NineDigits round_to_nine_digits(float magnitude) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  const std::uint32_t biased = bits >> 23;
  const std::uint32_t fraction = bits & 0x7fffff;
  // magnitude = significand * 2^binary
  const std::uint64_t significand = biased == 0 ? fraction : fraction | 0x800000;
  const int binary = (biased == 0 ? 1 : static_cast<int>(biased)) - 150;

  // floor(log10(magnitude)) is this or one more: 78913 / 2^18 is log10(2)
  // closely enough for every float.
  const int log2_floor = binary + std::bit_width(significand) - 1;
  const int estimate = (log2_floor * 78913) >> 18;

  // magnitude * 10^(8 - estimate), of nine or ten digits before the point,
  // from one product with a power of 64 bits: the product is at least 2^63
  // and below 2^88, so that between 30 and 62 of its bits fall below the
  // point, and the whole part lies across its two halves.
  const PowerOfTen power = kPowersOfTen.power[8 - estimate - kLeastScale];
  const Wide product = multiply(significand, power.significand);
  const int shift = -(binary + power.binary);
  std::uint64_t digits = (product.high << (64 - shift)) | (product.low >> shift);
  // What was cut below the point, as a fraction in 64 bits. Where the power
  // falls short, so does the product, by less than 2^-29 of a unit of the
  // last digit, and then a whole part of 99999999 may come out, to be
  // rounded up. That shortfall never turns the rounding: an exact half
  // needs an exact power, and a comparison of every float with the C
  // library's "%.9G" finds none that lies closer to a half.
  const std::uint64_t dropped = product.low << (64 - shift);

  int exponent = estimate;
  bool round_up;
  if (digits >= kLowestTen) [[unlikely]] {
    const std::uint64_t last = digits % 10;
    digits /= 10;
    ++exponent;
    round_up = last > 5 || (last == 5 && (dropped != 0 || digits % 2 == 1));
  } else {
    // Above half, or half on an odd digit.
    round_up = dropped > kHalf - (digits & 1);
  }
  // Added rather than branched on: whether it rounds up is as good as
  // random.
  digits += round_up ? 1 : 0;
  if (digits == kLowestTen) [[unlikely]] {
    digits = kLowestNine;
    ++exponent;
  }
  return {static_cast<std::uint32_t>(digits), exponent};
}

// Out of line: inlined in the statements, it would make them save the
// registers that it needs.
[[gnu::noinline]] std::size_t general9(float magnitude, char *out) {
  const NineDigits rounded = round_to_nine_digits(magnitude);
  const std::uint32_t first = rounded.digits / kLowestNine;
  std::uint64_t rest = eight_digits(rounded.digits - first * kLowestNine);
  // Significant digits once trailing zeros are dropped: the later digits
  // are in the lower bytes. The first is never a zero.
  const int kept = 9 - static_cast<int>(static_cast<unsigned>(std::countr_zero(rest)) / 8);
  rest += 0x3030303030303030u;
  if constexpr (std::endian::native == std::endian::little)
    rest = __builtin_bswap64(rest);
  // The nine digits, and room after them for copies of a fixed length, past
  // what the copies write: in out, as an array of this function's own would
  // cost a stack protector's check on every call.
  char *digits = out + kGeneral9Text;
  digits[0] = static_cast<char>('0' + first);
  std::memcpy(digits + 1, &rest, 8);

  const int exponent = rounded.exponent;
  if (exponent >= 0 && exponent <= 8) {
    const int whole = exponent + 1;
    std::memcpy(out, digits, 9);
    out[whole] = '.';
    std::memcpy(out + whole + 1, digits + whole, 8);
    return static_cast<std::size_t>((kept > whole ? kept : whole) + 1);
  }
  if (exponent < 0 && exponent >= -4) {
    const int zeros = -exponent - 1;
    std::memcpy(out, "0.000", 5);
    std::memcpy(out + 2 + zeros, digits, 9);
    return static_cast<std::size_t>(2 + zeros + kept);
  }
  out[0] = digits[0];
  out[1] = '.';
  std::memcpy(out + 2, &rest, 8);
  const std::size_t length = static_cast<std::size_t>(kept + 1);
  std::memcpy(out + length, kExponentTexts.text[exponent - kLeastExponent], 4);
  return length + 4;
}

} // namespace rt
