#include "power_real_int.h"

#include <cfloat>

// Each step must round to single precision. The whole build shares its
// floating-point flags, so this stops any of them that evaluates in wider
// registers (the x87 without SSE2) from building at all.
static_assert(FLT_EVAL_METHOD == 0, "float and double must be evaluated in their own precision: "
                                    "on 32-bit x86 build with -msse2 -mfpmath=sse");

namespace {
// The bits of the exponent in input are as good as random, and so is its
// sign: each choice below is a load from a pair rather than a branch. The
// product by one that a clear bit takes is exact, so the result is that of
// the products of the set bits alone, in the same order.
struct Factors {
  float pair[2];
};

// One bit of the exponent: result times b if it is set, then b squared for
// the next. A square that no later bit takes changes nothing.
inline void take_bit(float &result, float &b, std::uint32_t e, Factors &factors) {
  factors.pair[1] = b;
  result = result * factors.pair[e & 1u];
  b = b * b;
}

// The bits that most exponents fit in, taken without a test of their own.
constexpr int kCommonBits = 5;
} // namespace

float power_real_int(float base, std::int32_t exponent) {
  if (exponent == 0)
    return 1.0f;
  // Unsigned arithmetic keeps the negation of INT32_MIN defined: its
  // magnitude 2^31 is b squared 31 times, as any power of two is.
  const std::uint32_t negative = static_cast<std::uint32_t>(exponent) >> 31;
  std::uint32_t e = (static_cast<std::uint32_t>(exponent) ^ (0u - negative)) + negative;
  Factors factors{{base, 1.0f / base}};
  float b = factors.pair[negative];
  factors.pair[0] = 1.0f;
  float result = 1.0f;
  for (int bit = 0; bit < kCommonBits; ++bit, e >>= 1)
    take_bit(result, b, e, factors);
  for (; e != 0; e >>= 1)
    take_bit(result, b, e, factors);
  return result;
}
