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

// A blank, the sign or a blank, then "%.9G" of the float whose bits are
// `bits` (finite, not zero) as ISO C lays it out, with the decimal point
// always shown: fixed for decimal exponents from -4 to 8, else
// d.ddddddddE+dd with two exponent digits at least; trailing zeros
// dropped, and a point with no digit after it kept at the end or before the
// exponent ("8.", "1.E+10"). Returns the length. Up to kSignedGeneral9Room
// bytes of out are used: past the text, by copies of a fixed length.
inline constexpr std::size_t kSignedGeneral9Room = 28;
std::size_t signed_general9(std::uint32_t bits, char *out);
// The same for a normal float only: its biased exponent from 1 to 254.
std::size_t signed_general9_of_normal(std::uint32_t bits, char *out);

} // namespace rt

#endif
