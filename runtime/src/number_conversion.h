// Turns the digits of a scanned list-directed number into a value.
#ifndef RUNTIME_NUMBER_CONVERSION_H
#define RUNTIME_NUMBER_CONVERSION_H

#include <cstdint>

namespace rt {

// A number as scanned: value = digits * 10^scale, where the digits are the
// significant ones without leading zeros: the first kLeadingDigits of them
// as an integer, the rest as text. The integer spares the scanner a store
// of a character per digit, and the conversion a pass over them.
struct NumberText {
  static constexpr int kMaxDigits = 40;
  static constexpr int kLeadingDigits = 19; // always fit in 64 bits

  bool negative = false;
  int digit_count = 0;
  std::uint64_t leading = 0;
  char trailing[kMaxDigits - kLeadingDigits];
  std::int64_t scale = 0;

  // Back to no digits; the text is left as it is, beyond the count.
  void clear() {
    negative = false;
    digit_count = 0;
    leading = 0;
    scale = 0;
  }
};

// Correctly rounded to double from the kept digits, with overflow to an
// infinity and underflow to zero, both signed.
double to_double(const NumberText &number);

// The value cut toward zero, as to_double gives it; false when that is
// outside the 32-bit range.
bool cut_to_int32(const NumberText &number, std::int32_t &result);

} // namespace rt

#endif
