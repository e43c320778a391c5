// What the exhaustive check asks of one float: its record's text, reading
// that record back, and its powers.
#ifndef TESTS_FLOAT_CHECKS_H
#define TESTS_FLOAT_CHECKS_H

#include <cstddef>
#include <cstdint>

namespace exhaustive {

// Room for the description of one difference.
inline constexpr std::size_t kDescriptionSize = 256;

// Each check returns whether the float of these bits passes; where it does
// not, description (kDescriptionSize bytes) says how, in full.
using Check = bool (*)(std::uint32_t bits, char *description);

// The run-time's item against the C library's "%.9G" with the point rule.
bool check_formatting(std::uint32_t bits, char *description);
// The record read back as powers reads a base: the same bits for a finite
// value (negative zero is written, and so read, as zero); "invalid number"
// for an infinity or NaN, with the item left as it was.
bool check_round_trip(std::uint32_t bits, char *description);
// power_real_int against a model of its steps in double precision, for
// each of kExponents.
bool check_power(std::uint32_t bits, char *description);

inline constexpr std::int32_t kExponents[] = {
    0, 1, -1, 2, -2, 3, -3, 31, -31, 150, -150, 2147483647, -2147483647 - 1};

// Zeros, the edges of the subnormals and of the normals, infinities, quiet
// and signalling NaNs of either sign.
inline constexpr std::uint32_t kSpecialValues[] = {
    0x00000000, 0x80000000, 0x00000001, 0x80000001, 0x007fffff, 0x807fffff,
    0x00800000, 0x80800000, 0x7f7fffff, 0xff7fffff, 0x7f800000, 0xff800000,
    0x7fc00000, 0xffc00000, 0x7f800001, 0xff800001, 0x7fffffff, 0xffffffff};

} // namespace exhaustive

#endif
