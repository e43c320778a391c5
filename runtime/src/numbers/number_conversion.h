// Turns the digits of a scanned list-directed number into a value.
#ifndef RUNTIME_NUMBER_CONVERSION_H
#define RUNTIME_NUMBER_CONVERSION_H

#include <cstdint>
#include <limits>

namespace rt {

// A number as scanned: value = digits * 10^scale, where the digits are the
// significant ones without leading zeros: the first kLeadingDigits of them
// as an integer, the rest as text. The integer spares the scanner a store
// of a character per digit, and the conversion a pass over them.
struct NumberText {
  static constexpr int kMaxDigits = 40;
  // As many as always fit in 64 bits.
  static constexpr int kLeadingDigits = std::numeric_limits<std::uint64_t>::digits10;
  // The integer takes one more digit while it is below this, so that the
  // scanner counts no digits: text follows only a full integer.
  static constexpr std::uint64_t kLeadingRoom = [] {
    std::uint64_t room = 1;
    for (int i = 1; i < kLeadingDigits; ++i)
      room *= 10;
    return room;
  }();

  bool negative = false;
  int trailing_count = 0; // digits kept in trailing
  std::uint64_t leading = 0;
  char trailing[kMaxDigits - kLeadingDigits];
  std::int64_t scale = 0;

  // Back to no digits; the text is left as it is, beyond the count.
  void clear() {
    negative = false;
    trailing_count = 0;
    leading = 0;
    scale = 0;
  }

  // For the rare paths that need the count.
  int significant_digits() const {
    if (trailing_count > 0)
      return kLeadingDigits + trailing_count;
    int count = 0;
    for (std::uint64_t rest = leading; rest != 0; rest /= 10)
      ++count;
    return count;
  }
};

// Correctly rounded to double from the kept digits, with overflow to an
// infinity and underflow to zero, both signed.
double to_double(const NumberText &number);
// The same for digits * 10^scale, a number with no text after its integer.
double to_double(bool negative, std::uint64_t digits, std::int64_t scale);

// The value cut toward zero, as to_double gives it; false when that is
// outside the 32-bit range.
bool cut_to_int32(const NumberText &number, std::int32_t &result);

} // namespace rt

#endif
