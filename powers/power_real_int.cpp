#include "power_real_int.h"

#include <cfloat>
#include <cstddef>

// Each step must round to single precision. The whole build shares its
// floating-point flags, so this stops any of them that evaluates in wider
// registers (the x87 without SSE2) from building at all.
static_assert(FLT_EVAL_METHOD == 0, "float and double must be evaluated in their own precision: "
                                    "on 32-bit x86 build with -msse2 -mfpmath=sse");

namespace {
// The bits that most exponents fit in, taken without a test of their own.
constexpr int kCommonBits = 5;
} // namespace

float power_real_int(float base, std::int32_t exponent) {
  // The bits of the exponent in input are as good as random, and so is its
  // sign: each choice below is a load rather than a branch.
  //
  // slot[1] is one, the factor of a clear bit; slot[1 + bit] is b to the
  // power bit for each of the common bits, each square stored once, so
  // that a bit's factor is slot[1 + (e & bit)]. The product by one that a
  // clear bit takes is exact, so the result is that of the products of the
  // set bits alone, in the same order; an exponent of 0 gives one whatever
  // the base. Before the squares, the base stands on either side of the
  // one, so that the sign picks b as base / 1 or 1 / base: one division,
  // exact for a positive exponent.
  float slot[1 + (1u << (kCommonBits - 1)) + 1];
  slot[0] = base;
  slot[1] = 1.0f;
  slot[2] = base;
  // Unsigned arithmetic keeps the negation of INT32_MIN defined: its
  // magnitude 2^31 is b squared 31 times, as any power of two is.
  const std::uint32_t bits = static_cast<std::uint32_t>(exponent);
  const std::size_t negative = bits >> 31;
  std::uint32_t e = exponent < 0 ? 0u - bits : bits;
  float b = slot[negative] / slot[1 + negative];
  slot[2] = b;
  float result = slot[1 + (e & 1u)];
  for (std::uint32_t bit = 2; bit < 1u << kCommonBits; bit <<= 1) {
    b = b * b;
    slot[1 + bit] = b;
    result = result * slot[1 + (e & bit)];
  }
  // Squares that no later bit takes are not made.
  for (e >>= kCommonBits; e != 0; e >>= 1) {
    b = b * b;
    slot[2] = b;
    result = result * slot[1 + (e & 1u)];
  }
  return result;
}
