// The C library's printf as the oracle for real output.
#ifndef TESTS_PRINTF_ORACLE_H
#define TESTS_PRINTF_ORACLE_H

#include <string>

namespace testing_support {

// The item the run-time must write for value, as this host's printf gives
// it: a blank, the sign or a blank, then "%.9G" of the magnitude with a
// decimal point put before the exponent, or at the end, where it has none;
// zero is "0.", infinities and NaN as printf spells them.
std::string expected_real_item(float value);

} // namespace testing_support

#endif
