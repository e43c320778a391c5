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

// Wide shifted by any count, bits shifted out lost.
constexpr Wide shift_left(Wide value, int count) {
  if (count >= 128)
    return {0, 0};
  if (count >= 64)
    return {value.low << (count - 64), 0};
  if (count == 0)
    return value;
  return {(value.high << count) | (value.low >> (64 - count)), value.low << count};
}
constexpr Wide shift_right(Wide value, int count) {
  if (count >= 128)
    return {0, 0};
  if (count >= 64)
    return {0, value.high >> (count - 64)};
  if (count == 0)
    return value;
  return {value.high >> count, (value.low >> count) | (value.high << (64 - count))};
}
constexpr int bit_width(Wide value) {
  return value.high != 0 ? 64 + std::bit_width(value.high) : std::bit_width(value.low);
}

// 10^power * 2^twos rounded down, exactly, by integers: whether it was
// exact, and whether it is 2^64 or more (its value then of no use).
struct Scaled {
  std::uint64_t value;
  bool exact;
  bool too_wide;
};
constexpr Scaled scaled_power_of_ten(int power, int twos) {
  // 10^power = 5^power * 2^power
  Wide five{0, 1};
  for (int i = 0; i < (power < 0 ? -power : power); ++i)
    five = multiply(five, 5);
  const int shift = power + twos;
  if (power >= 0) {
    if (shift >= 0)
      return {shift_left(five, shift).low, true, bit_width(five) + shift > 64};
    const Wide whole = shift_right(five, -shift);
    return {whole.low, shift_left(whole, -shift) == five, bit_width(whole) > 64};
  }
  // 2^shift / 5^-power by long division, a bit at a time from the top.
  if (shift < 0)
    return {0, false, false};
  std::uint64_t quotient = 0;
  Wide rest{0, 0};
  for (int bit = shift; bit >= 0; --bit) {
    rest = Wide{(rest.high << 1) | (rest.low >> 63), (rest.low << 1) | (bit == shift ? 1 : 0)};
    if (quotient >> 63 != 0)
      return {0, false, true};
    quotient <<= 1;
    if (rest >= five) {
      rest = subtract(rest, five);
      quotient |= 1;
    }
  }
  return {quotient, rest == Wide{0, 0}, false};
}

// The floats from the smallest subnormal up, by binade: [2^log2, 2^(log2+1)).
// A float of the binade is significand * 2^(log2 - 23), its significand of
// 24 bits with the top one set (a subnormal's shifted up to it).
constexpr int kLeastLog2 = -149;
constexpr int kMostLog2 = 127;
// Where the digits fall in the product of a significand and a scale.
constexpr int kDigitsShift = 57;

struct Binade {
  // floor(10^(8 - exponent - next) * 2^(log2 + 34)), for the float's
  // decimal exponent, exponent + next: its product with the significand
  // is the float times 10^(8 - its exponent), which has nine digits before
  // the point, times 2^kDigitsShift. Below 2^64, since the product is
  // below 10^9 * 2^57 and the significand at least 2^23; exact for every
  // float whose nine digits may end in an exact half.
  std::uint64_t scale[2];
  // The significand from which the binade's floats are at or above
  // 10^(exponent + 1), so that next is 1; 2^24 where none is.
  std::uint32_t threshold;
  int exponent; // floor(log10(2^log2))
};

constexpr auto kBinades = [] {
  struct Table {
    Binade binade[kMostLog2 - kLeastLog2 + 1];
  } table{};
  for (int log2 = kLeastLog2; log2 <= kMostLog2; ++log2) {
    Binade &binade = table.binade[log2 - kLeastLog2];
    // 78913 / 2^18 is log10(2) closely enough for every binade: checked
    // below.
    binade.exponent = (log2 * 78913) >> 18;
    // ceil(10^(exponent + 1) / 2^(log2 - 23))
    const Scaled next = scaled_power_of_ten(binade.exponent + 1, 23 - log2);
    binade.threshold = next.too_wide || next.value + (next.exact ? 0 : 1) > (1u << 24)
                           ? 1u << 24
                           : static_cast<std::uint32_t>(next.value + (next.exact ? 0 : 1));
    for (int step = 0; step < 2; ++step)
      binade.scale[step] =
          scaled_power_of_ten(8 - binade.exponent - step, log2 + kDigitsShift - 23).value;
  }
  return table;
}();

// Every binade's exponent is exact: 10^exponent is at or below 2^log2, and
// 10^(exponent + 1) above it; and each scale that a float takes fits.
constexpr bool binades_hold() {
  for (int log2 = kLeastLog2; log2 <= kMostLog2; ++log2) {
    const Binade &binade = kBinades.binade[log2 - kLeastLog2];
    const Scaled at = scaled_power_of_ten(binade.exponent, 23 - log2);
    if (at.too_wide || at.value + (at.exact ? 0 : 1) > (1u << 23) ||
        binade.threshold <= (1u << 23))
      return false;
    for (int step = 0; step < (binade.threshold < (1u << 24) ? 2 : 1); ++step)
      if (scaled_power_of_ten(8 - binade.exponent - step, log2 + kDigitsShift - 23).too_wide)
        return false;
  }
  return true;
}
static_assert(binades_hold());

// The exponents of floats, from 1.4E-45 to 3.4E+38, and how "%.9G" lays
// out a value with each: its digits after `zeros` zeros, with the point
// after the first `whole` of them. Fixed notation from 10^-4 to below
// 10^9, with zeros only below 10^0, where the first of them is the 0
// before the point; else exponent form, one digit before the point and
// the exponent's text after the digits, of two digits at most in single
// precision. Eight bytes, for an index by a shift.
constexpr int kLeastExponent = -45;
constexpr int kMostExponent = 38;
struct alignas(8) Layout {
  char exponent_text[4];
  unsigned char whole;
  unsigned char zeros;
  unsigned char exponent_length; // 0 in fixed notation
};
constexpr auto kLayouts = [] {
  struct Table {
    Layout layout[kMostExponent - kLeastExponent + 1];
  } table{};
  for (int exponent = kLeastExponent; exponent <= kMostExponent; ++exponent) {
    Layout &layout = table.layout[exponent - kLeastExponent];
    const int magnitude = exponent < 0 ? -exponent : exponent;
    layout.exponent_text[0] = 'E';
    layout.exponent_text[1] = exponent < 0 ? '-' : '+';
    layout.exponent_text[2] = static_cast<char>('0' + magnitude / 10);
    layout.exponent_text[3] = static_cast<char>('0' + magnitude % 10);
    const bool fixed = exponent >= -4 && exponent <= 8;
    layout.whole = static_cast<unsigned char>(fixed && exponent >= 0 ? exponent + 1 : 1);
    layout.zeros = static_cast<unsigned char>(fixed && exponent < 0 ? -exponent : 0);
    layout.exponent_length = fixed ? 0 : 4;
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

NineDigits round_bits_to_nine_digits(std::uint32_t bits) {
  const std::uint32_t biased = bits >> 23;
  std::uint32_t significand = (bits & 0x7fffff) | 0x800000;
  int log2 = static_cast<int>(biased) - 127;
  if (biased == 0) [[unlikely]] {
    const int width = std::bit_width(bits);
    significand = bits << (24 - width);
    log2 = width - 150;
  }
  // The decimal exponent, exactly: the binade's, or one more from its
  // threshold on.
  const Binade &binade = kBinades.binade[log2 - kLeastLog2];
  const unsigned next = significand >= binade.threshold ? 1 : 0;
  // One product, rounded down where the scale is, and then by less than
  // 2^-33 of a unit of the last digit; a whole part of 99999999 may come
  // out, to be rounded up. That shortfall never turns the rounding: an
  // exact half needs an exact scale, and a comparison of every float with
  // the C library's "%.9G" finds none that lies closer to a half.
  const Wide product = multiply(significand, binade.scale[next]);
  std::uint64_t digits = (product.high << (64 - kDigitsShift)) | (product.low >> kDigitsShift);
  // What was cut below the point, as a fraction in 64 bits.
  const std::uint64_t dropped = product.low << (64 - kDigitsShift);
  // Above half, or half on an odd digit; added rather than branched on,
  // since whether it rounds up is as good as random.
  digits += (dropped | (digits & 1)) > kHalf ? 1 : 0;
  int exponent = binade.exponent + static_cast<int>(next);
  // Rounded up into the next power of ten: one digit fewer.
  if (digits == kLowestTen) [[unlikely]] {
    digits = kLowestNine;
    ++exponent;
  }
  return {static_cast<std::uint32_t>(digits), exponent};
}
} // namespace

NineDigits round_to_nine_digits(float magnitude) {
  return round_bits_to_nine_digits(std::bit_cast<std::uint32_t>(magnitude));
}

// The layout comes from a table rather than from branches: the decimal
// exponents of the results are as good as random.
std::size_t general9(std::uint32_t magnitude, char *out) {
  const NineDigits rounded = round_bits_to_nine_digits(magnitude);
  const std::uint32_t first = rounded.digits / kLowestNine;
  std::uint64_t rest = eight_digits(rounded.digits - first * kLowestNine);
  // Significant digits once trailing zeros are dropped: the later digits
  // are in the lower bytes, and the first is never a zero. The top bit
  // stands in for the first digit where the eight are all zeros.
  const int trailing = (std::countr_zero(rest | std::uint64_t{1} << 63) + 1) / 8;
  const int kept = 9 - trailing;
  rest += 0x3030303030303030u;
  if constexpr (std::endian::native == std::endian::little)
    rest = __builtin_bswap64(rest);

  // Every layout is the digits after `zeros` zeros, with the point put
  // after the first `whole` of them: the digits themselves from 10^0 up
  // (zeros is 0), "0.000ddd" below, and in exponent form the first digit
  // before the point.
  const Layout layout = kLayouts.layout[rounded.exponent - kLeastExponent];
  std::memcpy(out, "00000000", 8);
  out[layout.zeros] = static_cast<char>('0' + first);
  std::memcpy(out + layout.zeros + 1, &rest, 8);
  // The text after the point moves up by one to make room for it. Both
  // loads go before the stores, which overlap them.
  std::uint64_t after[2];
  std::memcpy(after, out + layout.whole, sizeof after);
  std::memcpy(out + layout.whole + 1, after, sizeof after);
  out[layout.whole] = '.';
  const int shown = layout.zeros + kept > layout.whole ? layout.zeros + kept : layout.whole;
  const std::size_t length = static_cast<std::size_t>(shown + 1);
  std::memcpy(out + length, layout.exponent_text, 4);
  return length + layout.exponent_length;
}

} // namespace rt
