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

// The slots of the factors: one, the factor of a clear bit, and then b to
// the power 2^bit for each of the common bits.
constexpr std::size_t kOne = 1;
constexpr std::size_t kSquares = 2;

// For each low byte of the exponent, the slot of each common bit's factor:
// one load a bit, with no arithmetic on the exponent between them. By the
// whole byte, which one instruction takes, rather than by the common bits
// alone; eight to a row, so that the row's index scales the address.
struct FactorSlots {
  std::uint8_t of_bit[8];
};
static_assert(kCommonBits <= 8);
constexpr auto kFactorSlots = [] {
  struct Table {
    FactorSlots row[256];
  } table{};
  for (unsigned low_byte = 0; low_byte < 256; ++low_byte)
    for (int bit = 0; bit < kCommonBits; ++bit)
      table.row[low_byte].of_bit[bit] =
          static_cast<std::uint8_t>(low_byte >> bit & 1u ? kSquares + bit : kOne);
  return table;
}();
} // namespace

float power_real_int(float base, std::int32_t exponent) {
  // The bits of the exponent in input are as good as random, and so is its
  // sign: each choice below is a load rather than a branch. The product by
  // one that a clear bit takes is exact, so the result is that of the
  // products of the set bits alone, in the same order; an exponent of 0
  // gives one whatever the base.
  //
  // Before the squares, the base stands on either side of the one, so that
  // the sign picks b as base / 1 or 1 / base: one division, exact for a
  // positive exponent.
  float slot[kSquares + kCommonBits];
  slot[0] = base;
  slot[kOne] = 1.0f;
  slot[kSquares] = base;
  // Unsigned arithmetic keeps the negation of INT32_MIN defined: its
  // magnitude 2^31 is b squared 31 times, as any power of two is.
  const std::uint32_t bits = static_cast<std::uint32_t>(exponent);
  const std::size_t negative = bits >> 31;
  std::uint32_t e = exponent < 0 ? 0u - bits : bits;
  float b = slot[negative] / slot[kOne + negative];
  slot[kSquares] = b;
  const FactorSlots &common = kFactorSlots.row[e & 0xffu];
  float result = slot[common.of_bit[0]];
  for (int bit = 1; bit < kCommonBits; ++bit) {
    b = b * b;
    slot[kSquares + bit] = b;
    result = result * slot[common.of_bit[bit]];
  }
  // The rest one bit at a time, its factor in the first square's slot.
  // Squares that no later bit takes are not made.
  for (e >>= kCommonBits; e != 0; e >>= 1) {
    b = b * b;
    slot[kSquares] = b;
    result = result * slot[kOne + (e & 1u)];
  }
  return result;
}
