#include "text/list_output.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "numbers/nine_digits.h"
#include "system/system.h"

namespace rt {

std::size_t format_integer(std::int32_t value, char *out) {
  out[0] = ' ';
  return static_cast<std::size_t>(std::to_chars(out + 1, out + kMaxItemLength, value).ptr - out);
}

namespace {
// A float's bits: the least normal's and the infinity's, above which lie
// the NaNs.
constexpr std::uint32_t kSignBit = kFloatSignBit;
constexpr std::uint32_t kLeastNormalBits =
    std::bit_cast<std::uint32_t>(std::numeric_limits<float>::min());
constexpr std::uint32_t kInfinityBits =
    std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity());

// Whether the float of these bits is normal: zero, the subnormals, the
// infinities and NaN fail the one comparison, of the bits shifted past the
// sign.
constexpr bool is_normal(std::uint32_t bits) {
  return (bits << 1) - (kLeastNormalBits << 1) < ((kInfinityBits - kLeastNormalBits) << 1);
}
static_assert(is_normal(kLeastNormalBits) && is_normal(kInfinityBits - 1) &&
              is_normal(kLeastNormalBits | kSignBit) && !is_normal(kLeastNormalBits - 1) &&
              !is_normal(kInfinityBits) && !is_normal(kSignBit));

// Zero (either), the infinities and NaN, whose bits are `bits`: their
// texts by kind and sign, where only an infinity shows its sign. Taken
// from a table rather than branched on, since which of them comes is as
// good as random.
std::size_t format_special(std::uint32_t bits, char *out) {
  static constexpr char kTexts[3][2][8] = {
      {"  0.", "  0."}, {"  INF", " -INF"}, {"  NAN", "  NAN"}};
  const std::uint32_t magnitude = bits & ~kSignBit;
  // Whether it is not zero, and whether it is a NaN, as the signs of
  // differences: comparisons would become branches.
  const std::uint32_t not_zero = (0 - magnitude) >> 31;
  const std::uint32_t nan = (kInfinityBits - magnitude) >> 31;
  std::memcpy(out, kTexts[not_zero + nan][bits >> 31], 8);
  return 4 + not_zero;
}

// The few that are not normal floats: out of line, with the subnormals,
// which the common path leaves to it.
[[gnu::noinline, gnu::cold]] std::size_t format_unusual(std::uint32_t bits, char *out) {
  const std::uint32_t magnitude = bits & ~kSignBit;
  if (magnitude == 0 || magnitude >= kInfinityBits)
    return format_special(bits, out);
  return signed_general9(bits, out);
}
} // namespace

std::size_t format_real(float value, char *out) {
  if constexpr (sys::kOwnRealFormatting) {
    // The C library's own "%.9G", where the system takes it: msvcrt's, the
    // original platform's spelling ("1.E+010", "1.#INF"), with the point
    // that a real always shows.
    if (value == 0)
      return format_special(std::bit_cast<std::uint32_t>(value), out);
    out[0] = ' ';
    out[1] = value < 0 ? '-' : ' ';
    char *text = out + 2;
    std::size_t length = sys::msvcrt_general9(std::fabs(value), text);
    char first = text[0];
    if (first == 'I' || first == 'i' || first == 'N' || first == 'n' ||
        std::memchr(text, '.', length) != nullptr)
      return 2 + length;
    // Before the exponent, or at the end.
    char *exponent = static_cast<char *>(std::memchr(text, 'E', length));
    char *point = exponent != nullptr ? exponent : text + length;
    std::memmove(point + 1, point, static_cast<std::size_t>(text + length - point));
    *point = '.';
    return 2 + length + 1;
  } else {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    if (!is_normal(bits)) [[unlikely]]
      return format_unusual(bits, out);
    static_assert(kSignedGeneral9Room <= kMaxItemLength, "an item's slot holds the text's room");
    return signed_general9_of_normal(bits, out);
  }
}

bool RecordText::has_room() const {
  return length_ + kMaxItemLength + 2 * sys::kRecordEnd.size() <= kCapacity;
}

void RecordText::add_item(std::size_t item_length) {
  const std::size_t column = length_ - line_start_;
  if (column > 0 && column + item_length > kLineLength) {
    // The item moves up past the line end that goes before it.
    char *item = text_ + length_;
    std::memmove(item + sys::kRecordEnd.size(), item, item_length);
    end_record();
    line_start_ = length_;
  }
  length_ += item_length;
}

void RecordText::end_record() {
  // The length read once: the text's bytes may alias it.
  const std::size_t length = length_;
  std::memcpy(text_ + length, sys::kRecordEnd.data(), sys::kRecordEnd.size());
  length_ = length + sys::kRecordEnd.size();
}

bool RecordText::ended() const {
  const std::string_view end = sys::kRecordEnd;
  return length_ >= end.size() &&
         std::memcmp(text_ + length_ - end.size(), end.data(), end.size()) == 0;
}

} // namespace rt
