#include "power_real_int.h"

#include <cfloat>

// Each step must round to single precision. The whole build shares its
// floating-point flags, so this stops any of them that evaluates in wider
// registers (the x87 without SSE2) from building at all.
static_assert(FLT_EVAL_METHOD == 0, "float and double must be evaluated in their own precision: "
                                    "on 32-bit x86 build with -msse2 -mfpmath=sse");

float power_real_int(float base, std::int32_t exponent) {
  float result = 1.0f;
  if (exponent == 0)
    return result;
  float b = base;
  // Unsigned arithmetic keeps the negation of INT32_MIN defined: its
  // magnitude 2^31 is b squared 31 times, as any power of two is.
  std::uint32_t e = static_cast<std::uint32_t>(exponent);
  if (exponent < 0) {
    b = 1.0f / b;
    e = 0u - e;
  }
  for (;;) {
    if (e & 1u)
      result = result * b;
    e >>= 1;
    if (e == 0)
      break;
    b = b * b;
  }
  return result;
}
