// A model of power_real_int's steps in double precision, each step's result
// rounded to float: a product of two floats is exact in double, and a
// quotient rounded to double and then to float is the correctly rounded
// float quotient, so each step is exact in float, by other instructions.
// Shared by the unit test and the exhaustive check.
#ifndef TESTS_POWER_MODEL_H
#define TESTS_POWER_MODEL_H

#include <bit>
#include <cmath>
#include <cstdint>

namespace testing_support {

// A double the compiler cannot see into. Without it, a float product
// widened to double and rounded back may be compiled as the float product
// itself, which is exact the same, so the model would take the very path it
// is there to check.
// An empty asm that claims to change the value in its floating-point
// register costs nothing; elsewhere a trip through memory does it.
inline double opaque(double value) {
#if defined(__GNUC__) && (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2_MATH__)))
  asm("" : "+x"(value));
#elif defined(__GNUC__) && defined(__aarch64__)
  asm("" : "+w"(value));
#elif defined(__GNUC__) && defined(__s390x__)
  asm("" : "+f"(value));
#else
  volatile double kept = value;
  value = kept;
#endif
  return value;
}

// Rounded once to float.
inline double to_float(double value) { return static_cast<float>(opaque(value)); }

// The steps of power_real_int, each one's result rounded to float.
inline float model_power(float base, std::int32_t exponent) {
  double result = 1.0;
  if (exponent == 0)
    return 1.0f;
  double b = base;
  std::int64_t e = exponent;
  if (e < 0) {
    b = to_float(1.0 / b);
    e = -e;
    if (e == std::int64_t{1} << 31) {
      e >>= 1;
      b = to_float(b * b);
    }
  }
  for (;;) {
    if (e % 2 == 1)
      result = to_float(result * b);
    e /= 2;
    if (e == 0)
      break;
    b = to_float(b * b);
  }
  return static_cast<float>(result);
}

// Bit for bit, but any NaN for a NaN: a record spells every NaN alike.
inline bool same_float(float a, float b) {
  return std::isnan(a) ? std::isnan(b)
                       : std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

} // namespace testing_support

#endif
