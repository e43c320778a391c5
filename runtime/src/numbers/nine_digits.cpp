#include "numbers/nine_digits.h"

#include <array>
#include <bit>
#include <compare>
#include <cstring>

namespace rt {

// Split in halves, quarters and eighths, each step on every lane of the
// word at once. A lane's quotient q of x by d goes above its rest as
// x + q * (2^w - d), for lanes of w bits; each quotient is a
// multiplication that is exact for the lane's range.
std::uint64_t eight_digits(std::uint32_t value) {
  // value / 10000, exact below 2^40 / 2224, by a factor narrow enough to be
  // an instruction's immediate: ceil(2^40 / 10000) * 10000 - 2^40 = 2224.
  const std::uint64_t high = std::uint64_t{value} * 109951163 >> 40;
  const std::uint64_t halves = value + high * ((std::uint64_t{1} << 32) - 10000);
  // Lanes of 32 bits below 10^4: x / 100 = x * 5243 >> 19.
  const std::uint64_t hundreds = (halves * 5243 >> 19) & 0x0000007f0000007fu;
  const std::uint64_t quarters = halves + hundreds * (0x10000 - 100);
  // Lanes of 16 bits below 100: x / 10 = x * 103 >> 10.
  const std::uint64_t tens = (quarters * 103 >> 10) & 0x000f000f000f000fu;
  return quarters + tens * (0x100 - 10);
}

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
// A float of the binade is significand * 2^(log2 - 31) here: its own 24
// bits with the top one at bit 31 (a subnormal's shifted up to it), so that
// its product with a scale below has the digits in its high half and what
// is cut below them in its low one. A normal float's bits shifted up by
// eight are that significand once its top bit is put in.
constexpr int kLeastLog2 = -149;
constexpr int kMostLog2 = 127;
constexpr int kSignificandShift = 8;
constexpr std::uint32_t kLeastSignificand = std::uint32_t{1} << 31;
constexpr std::uint32_t kMostSignificand = std::uint32_t{0xffffff} << kSignificandShift;

// The nine digits of significand * scale / 2^64, rounded to nearest, ties
// to even: above half, or half on an odd digit. Added rather than branched
// on, since whether it rounds up is as good as random.
constexpr std::uint64_t rounded_digits(std::uint32_t significand, std::uint64_t scale) {
  const Wide product = multiply(significand, scale);
  return product.high + ((product.low | (product.high & 1)) > kHalf ? 1 : 0);
}

using general9::Layout;
using general9::layout_of;
static_assert(sizeof(Layout) == 8);

// The eight digits after the first are one a byte of a word, the last in
// the lowest byte (eight_digits, below). Only those after the point are
// dropped when zero: their count is (countr_zero(digits | stop) + 1) / 8,
// with the stop in the top bit of the first byte after the point, above any
// digit, or in bit 0 where no digit follows the point.
constexpr std::uint64_t trailing_stop_of(int exponent) {
  const int kept = exponent >= 0 && exponent <= 8 ? exponent : 0; // of the eight
  return kept == 8 ? 1 : std::uint64_t{1} << (8 * (8 - kept) - 1);
}

// Eight bytes as they lie in memory, the first at the lowest address.
constexpr std::uint64_t in_memory_order(const char (&text)[9]) {
  std::array<char, 8> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = text[i];
  return std::bit_cast<std::uint64_t>(bytes);
}

struct Binade {
  // The significand from which the binade's floats have nine digits at or
  // above 10^(exponent + 1), so that their decimal exponent is one more
  // than the binade's; above every significand where none has.
  std::uint32_t threshold;
  int exponent; // floor(log10(2^log2))
};

constexpr int kBinadeCount = kMostLog2 - kLeastLog2 + 1;

// floor(log10(2^log2)): 78913 / 2^18 is log10(2) closely enough for every
// binade, which binades_hold checks below.
constexpr int floor_log10_pow2(int log2) { return (log2 * 78913) >> 18; }
static_assert(floor_log10_pow2(kLeastLog2) == general9::kLeastExponent &&
                  floor_log10_pow2(kMostLog2) == general9::kMostExponent,
              "the layouts' room covers every exponent");
// The tables take a binade by log2 + 127 modulo their length: a normal
// float's biased exponent, as its bits hold it, from 1 to 254, and the
// subnormals' binades below those, wrapped around to the end.
constexpr int binade_index(int log2) { return (log2 + 127 + kBinadeCount) % kBinadeCount; }
// The step of a binade's float whose decimal exponent is the binade's plus
// next, 0 or 1.
constexpr std::size_t step_index(std::size_t binade, std::size_t next) { return 2 * binade + next; }
constexpr int next_of_step(std::size_t step) { return static_cast<int>(step % 2); }
constexpr std::size_t kStepCount = step_index(kBinadeCount, 0);
// By binade, and by step: in one table, which one base address reaches.
struct Tables {
  Binade binade[kBinadeCount];
  // floor(10^(8 - exponent - next) * 2^(log2 + 33)): its product with the
  // significand is the float times 10^(8 - its exponent), which has nine
  // digits before the point, times 2^64. Below 2^64, since the product is
  // below 10^9 * 2^64 and the significand at least 2^31; exact for every
  // float whose nine digits may end in an exact half.
  std::uint64_t scale[kStepCount];
  std::uint64_t trailing_stop[kStepCount];
  Layout layout[kStepCount];
  // A blank, the sign or a blank, and the zeros that may go before the
  // digits: by whether the float is negative.
  std::uint64_t lead[2] = {in_memory_order("  000000"), in_memory_order(" -000000")};
};

constexpr Tables kTables = [] {
  Tables tables{};
  for (int log2 = kLeastLog2; log2 <= kMostLog2; ++log2) {
    const int index = binade_index(log2);
    Binade &binade = tables.binade[index];
    binade.exponent = floor_log10_pow2(log2);
    for (int next = 0; next < 2; ++next) {
      const std::size_t step = step_index(index, next);
      tables.scale[step] = scaled_power_of_ten(8 - binade.exponent - next, log2 + 33).value;
      tables.trailing_stop[step] = trailing_stop_of(binade.exponent + next);
      tables.layout[step] = layout_of(binade.exponent + next);
    }
    // ceil(10^(exponent + 1) / 2^(log2 - 23)), as the float's significand
    const Scaled next = scaled_power_of_ten(binade.exponent + 1, 23 - log2);
    const std::uint64_t reach = next.value + (next.exact ? 0 : 1);
    std::uint64_t threshold =
        next.too_wide || reach > (1u << 24) ? std::uint64_t{1} << 32 : reach << kSignificandShift;
    // and down to the floats below it whose nine digits round up to 10^9:
    // with the next exponent they are 100000000.
    constexpr std::uint32_t kStep = 1u << kSignificandShift;
    while (threshold > kLeastSignificand &&
           rounded_digits(static_cast<std::uint32_t>(threshold - kStep),
                          tables.scale[step_index(index, 0)]) == kLowestTen)
      threshold -= kStep;
    binade.threshold =
        threshold > kMostSignificand ? ~std::uint32_t{0} : static_cast<std::uint32_t>(threshold);
  }
  return tables;
}();

// Every binade's exponent is exact: 10^exponent is at or below 2^log2, and
// 10^(exponent + 1) above it; each scale that a float takes fits; and a
// float that rounds up into the next power of ten has its nine digits there.
constexpr bool binades_hold() {
  for (int log2 = kLeastLog2; log2 <= kMostLog2; ++log2) {
    const int index = binade_index(log2);
    const Binade &binade = kTables.binade[index];
    const Scaled at = scaled_power_of_ten(binade.exponent, 23 - log2);
    if (at.too_wide || at.value + (at.exact ? 0 : 1) > (1u << 23) ||
        binade.threshold <= kLeastSignificand)
      return false;
    for (int next = 0; next < (binade.threshold <= kMostSignificand ? 2 : 1); ++next)
      if (scaled_power_of_ten(8 - binade.exponent - next, log2 + 33).too_wide)
        return false;
    const Scaled next = scaled_power_of_ten(binade.exponent + 1, 23 - log2);
    if (!next.too_wide)
      for (std::uint64_t significand = binade.threshold;
           significand < ((next.value + (next.exact ? 0 : 1)) << kSignificandShift) &&
           significand <= kMostSignificand;
           significand += 1u << kSignificandShift)
        if (rounded_digits(static_cast<std::uint32_t>(significand),
                           kTables.scale[step_index(index, 1)]) != kLowestNine)
          return false;
  }
  return true;
}
static_assert(binades_hold());

// A positive finite float as its binade takes it.
struct Unpacked {
  std::uint32_t significand;
  std::uint32_t binade; // binade_index(log2)
};
// Of a normal float, the sign bit ignored: its biased exponent from 1 to
// 254.
Unpacked unpack_normal(std::uint32_t bits) {
  return {bits << kSignificandShift | kLeastSignificand, bits << 1 >> 24};
}
Unpacked unpack(std::uint32_t magnitude) {
  if (magnitude >> 23 == 0) [[unlikely]] {
    // Its log2 is width - 150.
    const int width = std::bit_width(magnitude);
    return {magnitude << (32 - width), static_cast<std::uint32_t>(binade_index(width - 150))};
  }
  return unpack_normal(magnitude);
}

struct Rounded {
  std::uint32_t digits; // 100000000 to 999999999
  std::size_t step;
};
Rounded round_to_nine_digits(Unpacked value) {
  // The decimal exponent, exactly: the binade's, or one more from its
  // threshold on.
  const std::size_t step =
      step_index(value.binade, value.significand >= kTables.binade[value.binade].threshold ? 1 : 0);
  // One product, rounded down where the scale is, and then by less than
  // 2^-32 of a unit of the last digit. That shortfall never turns the
  // rounding: an exact half needs an exact scale, and a comparison of
  // every float with the C library's "%.9G" finds none that lies closer to
  // a half.
  return {static_cast<std::uint32_t>(rounded_digits(value.significand, kTables.scale[step])), step};
}

// The layout comes from a table rather than from branches: the decimal
// exponents of the results are as good as random.
std::size_t lay_out(Rounded rounded, std::uint32_t negative, char *out) {
  const std::uint32_t first = rounded.digits / kLowestNine;
  std::uint64_t rest = eight_digits(rounded.digits - first * kLowestNine);
  // The zeros after the point that go (trailing_stop_of), counted by the
  // builtin rather than std::countr_zero, which would test for a zero word
  // that the stop rules out.
  const std::size_t trailing =
      static_cast<unsigned>(__builtin_ctzll(rest | kTables.trailing_stop[rounded.step]) + 1) / 8;
  rest += 0x3030303030303030u;
  if constexpr (std::endian::native == std::endian::little)
    rest = __builtin_bswap64(rest);

  // The lead in one store, taken rather than branched on, since the signs
  // of results are as good as random.
  static_assert(sizeof kTables.lead[0] == general9::kLeadBytes);
  std::memcpy(out, &kTables.lead[negative], general9::kLeadBytes);
  // Every layout is the digits after zeros, with the point put in: the
  // digits themselves from 10^0 up, "0.000ddd" below, and in exponent form
  // the first digit before the point.
  const Layout &layout = kTables.layout[rounded.step];
  out[layout.first_digit] = static_cast<char>('0' + first);
  static_assert(sizeof rest == general9::kDigitBytes);
  std::memcpy(out + layout.first_digit + 1, &rest, general9::kDigitBytes);
  // The text from the point on moves up by one to make room for it. Both
  // loads go before the stores, which overlap them.
  std::uint64_t after[general9::kMovedBytes / sizeof(std::uint64_t)];
  std::memcpy(after, out + layout.point, sizeof after);
  std::memcpy(out + layout.point + 1, after, sizeof after);
  out[layout.point] = '.';
  const std::size_t length = layout.end - trailing;
  std::memcpy(out + length, layout.exponent_text, general9::kExponentBytes);
  return length + layout.exponent_length;
}
} // namespace

NineDigits round_to_nine_digits(float magnitude) {
  const Unpacked unpacked = unpack(std::bit_cast<std::uint32_t>(magnitude));
  const Rounded rounded = round_to_nine_digits(unpacked);
  return {rounded.digits, kTables.binade[unpacked.binade].exponent + next_of_step(rounded.step)};
}

std::size_t signed_general9(std::uint32_t bits, char *out) {
  return lay_out(round_to_nine_digits(unpack(bits & ~kFloatSignBit)), bits >> 31, out);
}

std::size_t signed_general9_of_normal(std::uint32_t bits, char *out) {
  return lay_out(round_to_nine_digits(unpack_normal(bits)), bits >> 31, out);
}

} // namespace rt
