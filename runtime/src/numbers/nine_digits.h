// "%.9G" of a float, its nine significant digits rounded by exact integer
// arithmetic rather than by printf.
#ifndef RUNTIME_NINE_DIGITS_H
#define RUNTIME_NINE_DIGITS_H

#include <cstddef>
#include <cstdint>

namespace rt {

struct NineDigits {
  std::uint32_t digits; // 100000000 to 999999999
  int exponent;         // of the leading digit: value = digits * 10^(exponent - 8)
};

// magnitude must be finite and above zero. Rounds to nearest, ties to even.
NineDigits round_to_nine_digits(float magnitude);

// The sign's bit of a float's bits.
inline constexpr std::uint32_t kFloatSignBit = std::uint32_t{1} << 31;

namespace general9 {
// How an item lays out a value of a decimal exponent, from 1.4E-45 to
// 3.4E+38, as "%.9G" does after the blank and the sign: zeros, then the
// digits from `first_digit` on, with the point put in at `point`. Fixed
// notation from 10^-4 to below 10^9, with zeros only below 10^0, where the
// first of them is the 0 before the point; else exponent form, one digit
// before the point and the exponent's text after the digits, of two digits
// at most in single precision. The item's length before the exponent is
// `end` less the trailing zeros of the digits after the point.
struct Layout {
  char exponent_text[4];
  unsigned char first_digit;
  unsigned char end; // first_digit + 9 + 1, for the point
  unsigned char point;
  unsigned char exponent_length; // 0 in fixed notation
};
inline constexpr int kLeastExponent = -45;
inline constexpr int kMostExponent = 38;
constexpr Layout layout_of(int exponent) {
  Layout layout{};
  const int magnitude = exponent < 0 ? -exponent : exponent;
  layout.exponent_text[0] = 'E';
  layout.exponent_text[1] = exponent < 0 ? '-' : '+';
  layout.exponent_text[2] = static_cast<char>('0' + magnitude / 10 % 10);
  layout.exponent_text[3] = static_cast<char>('0' + magnitude % 10);
  const bool fixed = exponent >= -4 && exponent <= 8;
  layout.first_digit = static_cast<unsigned char>(2 + (fixed && exponent < 0 ? -exponent : 0));
  layout.end = static_cast<unsigned char>(layout.first_digit + 10);
  layout.point = static_cast<unsigned char>(2 + (fixed && exponent >= 0 ? exponent + 1 : 1));
  layout.exponent_length = fixed ? 0 : 4;
  return layout;
}

// The copies of a fixed length that lay an item out: the lead (the blank,
// the sign and zeros) at its start, the eight digits after the first, the
// text from the point moved up by one, and the exponent's text at the end.
inline constexpr std::size_t kLeadBytes = 8;
inline constexpr std::size_t kDigitBytes = 8;
inline constexpr std::size_t kMovedBytes = 16;
inline constexpr std::size_t kExponentBytes = sizeof Layout{}.exponent_text;
constexpr std::size_t max(std::size_t a, std::size_t b) { return a > b ? a : b; }
// The bytes from the item's start that they reach, over every layout.
constexpr std::size_t room() {
  std::size_t most = kLeadBytes;
  for (int exponent = kLeastExponent; exponent <= kMostExponent; ++exponent) {
    const Layout layout = layout_of(exponent);
    most = max(most, layout.first_digit + 1 + kDigitBytes);
    most = max(most, layout.point + 1 + kMovedBytes);
    most = max(most, layout.end + kExponentBytes);
  }
  return most;
}
} // namespace general9

// A blank, the sign or a blank, then "%.9G" of the float whose bits are
// `bits` (finite, not zero) as ISO C lays it out, with the decimal point
// always shown: fixed for decimal exponents from -4 to 8, else
// d.ddddddddE+dd with two exponent digits at least; trailing zeros
// dropped, and a point with no digit after it kept at the end or before the
// exponent ("8.", "1.E+10"). Returns the length. Up to kSignedGeneral9Room
// bytes of out are used: past the text, by copies of a fixed length.
inline constexpr std::size_t kSignedGeneral9Room = general9::room();
std::size_t signed_general9(std::uint32_t bits, char *out);
// The same for a normal float only: its biased exponent from 1 to 254.
std::size_t signed_general9_of_normal(std::uint32_t bits, char *out);

// Eight decimal digits of value, below 10^8, one a byte of the result, the
// first in the highest byte.
std::uint64_t eight_digits(std::uint32_t value);

} // namespace rt

#endif
