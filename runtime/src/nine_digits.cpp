#include "nine_digits.h"

#include <bit>
#include <cstring>

namespace rt {

namespace {
using Wide = unsigned __int128;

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
  table.power[0] = 1;
  for (int i = 1; i <= kMostScale; ++i)
    table.power[i] = table.power[i - 1] * 5;
  return table;
}();

// What was cut off below the last digit kept, against half a unit of it.
enum class Dropped { Nothing, BelowHalf, Half, AboveHalf };

template <typename Word> Dropped compare_with_half(Word rest, Word unit) {
  if (rest == 0)
    return Dropped::Nothing;
  const Word twice = rest * 2;
  return twice < unit ? Dropped::BelowHalf : twice == unit ? Dropped::Half : Dropped::AboveHalf;
}

struct Scaled {
  std::uint64_t whole; // nine or ten digits
  Dropped dropped;
};

// significand * 2^shift * 5^scale in a Word that holds the product.
template <typename Word> Scaled shift_product(std::uint64_t significand, int shift, int scale) {
  const Word product = significand * static_cast<Word>(kPowersOfFive.power[scale]);
  if (shift >= 0)
    return {static_cast<std::uint64_t>(product << shift), Dropped::Nothing};
  const Word unit = static_cast<Word>(1) << -shift;
  return {static_cast<std::uint64_t>(product >> -shift),
          compare_with_half(product & (unit - 1), unit)};
}

// significand * 2^binary * 10^scale, for scale > 0.
Scaled scale_up(std::uint64_t significand, int binary, int scale) {
  const int shift = binary + scale;
  // A narrower word spares the wider shifts; most magnitudes need no more.
  if (scale <= kMostWordScale)
    return shift_product<std::uint64_t>(significand, shift, scale);
  if (scale <= kMostNarrowScale)
    return shift_product<Wide>(significand, shift, scale);
  // The smallest magnitudes: a 192-bit product, of which more than the low
  // 64 bits are always shifted out.
  const Wide power = kPowersOfFive.power[scale];
  const Wide low = static_cast<Wide>(significand) * static_cast<std::uint64_t>(power);
  const Wide high =
      static_cast<Wide>(significand) * static_cast<std::uint64_t>(power >> 64) + (low >> 64);
  const std::uint64_t lowest = static_cast<std::uint64_t>(low);
  const int high_shift = -shift - 64;
  const Wide high_unit = static_cast<Wide>(1) << high_shift;
  Dropped dropped = compare_with_half(high & (high_unit - 1), high_unit);
  if (lowest != 0)
    dropped = dropped == Dropped::Nothing || dropped == Dropped::BelowHalf ? Dropped::BelowHalf
                                                                           : Dropped::AboveHalf;
  return {static_cast<std::uint64_t>(high >> high_shift), dropped};
}

// significand * 2^binary / 10^-scale, for scale <= 0. The magnitude is
// then at least 10^8, so its power of two covers the divisor's, leaving a
// dividend below 2^98 and a divisor 5^-scale. A quotient in double is off
// by one at most and is put right exactly: no 128-bit division, which
// would need the compiler's support library.
Scaled scale_down(std::uint64_t significand, int binary, int scale) {
  const int shift = binary + scale;
  const Wide divisor = kPowersOfFive.power[-scale];
  const Wide whole = static_cast<Wide>(significand) << shift;
  const double two_to_shift = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + shift) << 52);
  const double approximate_divisor =
      static_cast<double>(static_cast<std::uint64_t>(divisor >> 64)) * 18446744073709551616.0 +
      static_cast<double>(static_cast<std::uint64_t>(divisor));
  std::uint64_t quotient = static_cast<std::uint64_t>(static_cast<double>(significand) *
                                                      two_to_shift / approximate_divisor);
  Wide product = quotient * divisor;
  if (product > whole) {
    --quotient;
    product -= divisor;
  } else if (whole - product >= divisor) {
    ++quotient;
    product += divisor;
  }
  return {quotient, compare_with_half(whole - product, divisor)};
}
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void put_pair(char *out, std::uint32_t pair) { std::memcpy(out, kDigitPairs + 2 * pair, 2); }

// The nine digits of value, 100000000 to 999999999: value / 10^8 as a
// fixed-point fraction of 32 bits, from which each multiplication by 100
// lifts the next two digits, with no division. The multiplier, one above
// 2^57 / 10^8 rounded up, is exact for every nine-digit value.
void put_nine_digits(std::uint32_t value, char *out) {
  std::uint64_t fraction = (static_cast<std::uint64_t>(value) * 1441151882u) >> 25;
  out[0] = static_cast<char>('0' + (fraction >> 32));
  for (int i = 1; i < 9; i += 2) {
    fraction = (fraction & 0xffffffffu) * 100;
    put_pair(out + i, static_cast<std::uint32_t>(fraction >> 32));
  }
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
  const Scaled scaled =
      scale > 0 ? scale_up(significand, binary, scale) : scale_down(significand, binary, scale);

  int exponent = estimate;
  std::uint64_t digits = scaled.whole;
  bool round_up;
  if (digits >= kLowestTen) {
    const std::uint64_t last = digits % 10;
    digits /= 10;
    ++exponent;
    round_up = last > 5 || (last == 5 && (scaled.dropped != Dropped::Nothing || digits % 2 == 1));
  } else {
    round_up = scaled.dropped == Dropped::AboveHalf ||
               (scaled.dropped == Dropped::Half && digits % 2 == 1);
  }
  if (round_up && ++digits == kLowestTen) {
    digits = kLowestNine;
    ++exponent;
  }
  return {static_cast<std::uint32_t>(digits), exponent};
}

std::size_t general9(float magnitude, char *out) {
  const NineDigits rounded = round_to_nine_digits(magnitude);
  // The nine digits, and room after them for copies of a fixed length.
  char digits[9 + 8] = {};
  put_nine_digits(rounded.digits, digits);
  // Significant digits once trailing zeros are dropped; the first is never
  // a zero.
  int kept = 9;
  while (digits[kept - 1] == '0')
    --kept;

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
  std::memcpy(out + 2, digits + 1, 8);
  const std::size_t length = static_cast<std::size_t>(kept + 1);
  out[length] = 'E';
  out[length + 1] = exponent < 0 ? '-' : '+';
  // Single precision needs two exponent digits at most.
  put_pair(out + length + 2, static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent));
  return length + 4;
}

} // namespace rt
