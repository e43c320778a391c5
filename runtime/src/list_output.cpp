#include "list_output.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "nine_digits.h"
#include "system.h"

namespace rt {

std::size_t format_integer(std::int32_t value, char *out) {
  out[0] = ' ';
  return static_cast<std::size_t>(std::to_chars(out + 1, out + kMaxItemLength, value).ptr - out);
}

namespace {
// "%.9G" of a magnitude above zero.
std::size_t format_magnitude(float magnitude, char *out) {
#ifdef _WIN32
  // The original platform's spelling: "1.E+010", "1.#INF".
  return sys::msvcrt_general9(magnitude, out);
#else
  if (std::isinf(magnitude)) {
    std::memcpy(out, "INF", 3);
    return 3;
  }
  if (std::isnan(magnitude)) {
    std::memcpy(out, "NAN", 3);
    return 3;
  }
  return general9(magnitude, out);
#endif
}
} // namespace

std::size_t format_real(float value, char *out) {
  out[0] = ' ';
  out[1] = value < 0 ? '-' : ' ';
  char *magnitude = out + 2;
  if (value == 0) {
    std::memcpy(magnitude, "0.", 2);
    return 4;
  }
  std::size_t length = format_magnitude(std::fabs(value), magnitude);
  char first = magnitude[0];
  if (first == 'I' || first == 'i' || first == 'N' || first == 'n' ||
      std::memchr(magnitude, '.', length) != nullptr)
    return 2 + length;
  // A real always shows its point: before the exponent, or at the end.
  char *exponent = static_cast<char *>(std::memchr(magnitude, 'E', length));
  char *point = exponent != nullptr ? exponent : magnitude + length;
  std::memmove(point + 1, point, static_cast<std::size_t>(magnitude + length - point));
  *point = '.';
  return 2 + length + 1;
}

bool RecordText::has_room() const {
  return length_ + kMaxItemLength + 2 * sys::kRecordEnd.size() <= kCapacity;
}

void RecordText::add_item(const char *item, std::size_t item_length) {
  if (column_ > 0 && column_ + item_length > kLineLength) {
    end_record();
    column_ = 0;
  }
  std::memcpy(text_ + length_, item, item_length);
  length_ += item_length;
  column_ += item_length;
}

void RecordText::end_record() {
  std::memcpy(text_ + length_, sys::kRecordEnd.data(), sys::kRecordEnd.size());
  length_ += sys::kRecordEnd.size();
}

} // namespace rt
