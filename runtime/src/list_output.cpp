/*
 * Turns integers and reals into list-directed text and gathers it into a record. A formatter
 * writes an item, leading blank included, into a slot and returns its length; the record then
 * takes that length in, breaking the line first if the item would overrun it. Room must be checked
 * before the item is written, as adding it checks nothing.
 */
#include "list_output.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "nine_digits.h"
#include "system.h"

namespace rt {

std::size_t format_integer(std::int32_t value, char *out) {
  out[0] = ' ';
  // The length counts the blank: -42 gives 4.
  return static_cast<std::size_t>(std::to_chars(out + 1, out + kMaxItemLength, value).ptr - out);
}

std::size_t format_real(float value, char *out) {
  out[0] = ' ';
  // Negative zero and NaN are not below zero, so both get a blank.
  out[1] = value < 0 ? '-' : ' ';
  char *magnitude = out + 2;
  if (value == 0) {
    std::memcpy(magnitude, "0.", 2);
    return 4;
  }
  const float absolute = std::fabs(value);
  if constexpr (sys::kOwnRealFormatting) {
    std::size_t length = sys::msvcrt_general9(absolute, magnitude);
    char first = magnitude[0];
    if (first == 'I' || first == 'i' || first == 'N' || first == 'n' ||
        std::memchr(magnitude, '.', length) != nullptr)
      return 2 + length;
    // A real always shows its point: before the exponent, or at the end.
    char *exponent = static_cast<char *>(std::memchr(magnitude, 'E', length));
    // 1E+10 becomes 1.E+10: the tail moves up one byte.
    char *point = exponent != nullptr ? exponent : magnitude + length;
    std::memmove(point + 1, point, static_cast<std::size_t>(magnitude + length - point));
    *point = '.';
    return 2 + length + 1;
  } else {
    // Infinities and NaN fail the one comparison.
    if (!(absolute <= std::numeric_limits<float>::max())) [[unlikely]] {
      std::memcpy(magnitude, std::isnan(value) ? "NAN" : "INF", 3);
      return 5;
    }
    static_assert(2 + kGeneral9Room <= kMaxItemLength, "an item's slot holds general9's room");
    return 2 + general9(absolute, magnitude);
  }
}

bool RecordText::has_room() const {
  // Two line ends: one that add_item may put before the item, one that closes the record.
  return length_ + kMaxItemLength + 2 * sys::kRecordEnd.size() <= kCapacity;
}

void RecordText::add_item(std::size_t item_length) {
  // At column 0 even an overlong item stays put, so no empty line precedes it.
  if (column_ > 0 && column_ + item_length > kLineLength) {
    // The item moves up past the line end that goes before it.
    char *item = text_ + length_;
    // Must precede end_record, which writes over the item's first bytes.
    std::memmove(item + sys::kRecordEnd.size(), item, item_length);
    end_record();
    column_ = 0;
  }
  length_ += item_length;
  column_ += item_length;
}

void RecordText::end_record() {
  std::memcpy(text_ + length_, sys::kRecordEnd.data(), sys::kRecordEnd.size());
  length_ += sys::kRecordEnd.size();
}

bool RecordText::ended() const {
  const std::string_view end = sys::kRecordEnd;
  return length_ >= end.size() &&
         std::memcmp(text_ + length_ - end.size(), end.data(), end.size()) == 0;
}

} // namespace rt
