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

constexpr Wide add(Wide value, Wide addend) {
  const std::uint64_t low = value.low + addend.low;
  return {value.high + addend.high + (low < addend.low ? 1 : 0), low};
}

constexpr Wide subtract(Wide value, Wide subtrahend) {
  return {value.high - subtrahend.high - (value.low < subtrahend.low ? 1 : 0),
          value.low - subtrahend.low};
}

// For 0 <= shift < 128, where the result fits.
constexpr Wide shift_left(std::uint64_t value, int shift) {
  if (shift == 0)
    return {0, value};
  if (shift >= 64)
    return {value << (shift - 64), 0};
  return {value >> (64 - shift), value << shift};
}

// For 0 < shift < 128.
constexpr std::uint64_t shift_right(Wide value, int shift) {
  if (shift >= 64)
    return value.high >> (shift - 64);
  return (value.high << (64 - shift)) | (value.low >> shift);
}

// Whether any of the bits below bit count is set, for 0 <= count < 128.
constexpr bool any_below(Wide value, int count) {
  if (count >= 64)
    return value.low != 0 || (value.high & ((std::uint64_t{1} << (count - 64)) - 1)) != 0;
  return (value.low & ((std::uint64_t{1} << count) - 1)) != 0;
}

constexpr bool bit(Wide value, int index) {
  return ((index >= 64 ? value.high >> (index - 64) : value.low >> index) & 1) != 0;
}

constexpr std::uint64_t kLowestNine = 100000000;
constexpr std::uint64_t kLowestTen = 1000000000;
// The smallest subnormal, 1.4E-45, takes the most: 10^53.
constexpr int kMostScale = 53;
// Up to 5^17, a power times a 24-bit significand fits in 64 bits; up to
// 5^44, in 128 bits.
constexpr int kMostWordScale = 17;
constexpr int kMostNarrowScale = 44;

constexpr auto kPowersOfFive = [] {
  struct Table {
    Wide power[kMostScale + 1];
  } table{};
  table.power[0] = {0, 1};
  for (int i = 1; i <= kMostScale; ++i)
    table.power[i] = multiply(table.power[i - 1], 5);
  return table;
}();

// What was cut off below the last digit kept, as a fraction of a unit of
// that digit in 64 bits, or a stand-in that compares with half the same
// way: sticky, so that no cut bit is lost to the comparison.
constexpr std::uint64_t kNothing = 0;
constexpr std::uint64_t kBelowHalf = 1;
constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
constexpr std::uint64_t kAboveHalf = kHalf + 1;

// rest against half of divisor, for rest < divisor.
std::uint64_t compare_with_half(Wide rest, Wide divisor) {
  if (rest == Wide{0, 0})
    return kNothing;
  const Wide twice{(rest.high << 1) | (rest.low >> 63), rest.low << 1};
  return twice < divisor ? kBelowHalf : twice == divisor ? kHalf : kAboveHalf;
}

// The bits of value below bit count, for 0 < count < 128, against half of
// 2^count.
std::uint64_t dropped_below(Wide value, int count) {
  const bool rest = any_below(value, count - 1);
  if (!bit(value, count - 1))
    return rest ? kBelowHalf : kNothing;
  return rest ? kAboveHalf : kHalf;
}

struct Scaled {
  std::uint64_t whole; // nine or ten digits
  std::uint64_t dropped;
};

// significand * 2^binary * 10^scale, for 0 < scale <= kMostWordScale: the
// product fits in one word, which spares the wide shifts. Its whole part is
// at least 10^8, so that fewer than 64 bits are cut, and those are the
// fraction exactly. Most magnitudes take this path.
Scaled scale_up_in_word(std::uint64_t significand, int binary, int scale) {
  const int shift = binary + scale;
  const std::uint64_t product = significand * kPowersOfFive.power[scale].low;
  if (shift >= 0)
    return {product << shift, kNothing};
  return {product >> -shift, product << (64 + shift)};
}

// significand * 2^binary * 10^scale, for scale > kMostWordScale.
Scaled scale_up_wide(std::uint64_t significand, int binary, int scale) {
  const int shift = binary + scale;
  if (scale <= kMostNarrowScale) {
    const Wide product = multiply(kPowersOfFive.power[scale], significand);
    // Then the product is below 2^34.
    if (shift >= 0)
      return {product.low << shift, kNothing};
    return {shift_right(product, -shift), dropped_below(product, -shift)};
  }
  // The smallest magnitudes: a 192-bit product, of which more than the low
  // 64 bits are always shifted out; a bit set there is sticky.
  const Wide power = kPowersOfFive.power[scale];
  const Wide low = multiply(power.low, significand);
  const Wide high = add(multiply(power.high, significand), Wide{0, low.high});
  const int high_shift = -shift - 64;
  return {shift_right(high, high_shift),
          dropped_below(high, high_shift) | (low.low != 0 ? kBelowHalf : kNothing)};
}

// significand * 2^binary / 10^-scale, for scale <= 0. The magnitude is
// then at least 10^8, so its power of two covers the divisor's, leaving a
// dividend below 2^98 and a divisor 5^-scale. A quotient in double is off
// by one at most and is put right exactly: no 128-bit division, which
// would need the compiler's support library.
Scaled scale_down(std::uint64_t significand, int binary, int scale) {
  const int shift = binary + scale;
  const Wide divisor = kPowersOfFive.power[-scale];
  const Wide whole = shift_left(significand, shift);
  const double two_to_shift = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + shift) << 52);
  const double approximate_divisor =
      static_cast<double>(divisor.high) * 18446744073709551616.0 + static_cast<double>(divisor.low);
  std::uint64_t quotient = static_cast<std::uint64_t>(static_cast<double>(significand) *
                                                      two_to_shift / approximate_divisor);
  Wide product = multiply(divisor, quotient);
  if (product > whole) {
    --quotient;
    product = subtract(product, divisor);
  } else if (subtract(whole, product) >= divisor) {
    ++quotient;
    product = add(product, divisor);
  }
  return {quotient, compare_with_half(subtract(whole, product), divisor)};
}
// The magnitudes that one word does not scale.
Scaled scale_beyond_word(std::uint64_t significand, int binary, int scale) {
  return scale > 0 ? scale_up_wide(significand, binary, scale)
                   : scale_down(significand, binary, scale);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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

  // floor(magnitude * 10^(8 - estimate)), of nine or ten digits.
  const int scale = 8 - estimate;
  const Scaled scaled = scale > 0 && scale <= kMostWordScale
                            ? scale_up_in_word(significand, binary, scale)
                            : scale_beyond_word(significand, binary, scale);

  int exponent = estimate;
  std::uint64_t digits = scaled.whole;
  bool round_up;
  if (digits >= kLowestTen) [[unlikely]] {
    const std::uint64_t last = digits % 10;
    digits /= 10;
    ++exponent;
    round_up = last > 5 || (last == 5 && (scaled.dropped != kNothing || digits % 2 == 1));
  } else {
    // Above half, or half on an odd digit.
    round_up = scaled.dropped > kHalf - (digits & 1);
  }
  if (round_up && ++digits == kLowestTen) {
    digits = kLowestNine;
    ++exponent;
  }
  return {static_cast<std::uint32_t>(digits), exponent};
}

std::size_t general9(float magnitude, char *out) {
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
  out[length] = 'E';
  out[length + 1] = exponent < 0 ? '-' : '+';
  // Single precision needs two exponent digits at most.
  std::memcpy(out + length + 2, kDigitPairs + 2 * (exponent < 0 ? -exponent : exponent), 2);
  return length + 4;
}

} // namespace rt
