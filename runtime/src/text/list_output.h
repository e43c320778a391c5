// Text of list-directed output: items laid into records.
#ifndef RUNTIME_LIST_OUTPUT_H
#define RUNTIME_LIST_OUTPUT_H

#include <cstddef>
#include <cstdint>

namespace rt {

// Longest text of one item.
inline constexpr std::size_t kMaxItemLength = 40;

// " -123": a blank, the sign if negative, the digits.
std::size_t format_integer(std::int32_t value, char *out);
// "  0.5", " -1.E+10": a blank, the sign or a blank, then the "%.9G"
// magnitude; where that has no decimal point, one is put before its
// exponent, or at its end when it has none. Infinities and NaN stay as
// spelt.
std::size_t format_real(float value, char *out);

// The text of one WRITE. Items go on a line of at most kLineLength
// positions; an item that does not fit starts a new line.
class RecordText {
public:
  static constexpr std::size_t kLineLength = 80;
  static constexpr std::size_t kCapacity = 4096;

  void clear() { length_ = line_start_ = 0; }
  // After text() went out in the middle of a WRITE: the line it ends in
  // goes on, at the same column.
  void clear_text() {
    line_start_ -= length_;
    length_ = 0;
  }
  // Whether an item, a line end before it and the record's end still fit;
  // else write out text() and clear() first.
  bool has_room() const;
  // An item is formatted in place, into the kMaxItemLength bytes at
  // item_slot(), and then taken in by add_item with its length.
  char *item_slot() { return text_ + length_; }
  void add_item(std::size_t item_length);
  // item_slot(), the formatting by format(slot), which returns the item's
  // length, and add_item(), with the record's state read before format
  // runs: a call in it then leaves that state in registers.
  template <typename Format> void add_formatted(Format format) {
    const std::size_t length = length_;
    const std::size_t column = length - line_start_;
    const std::size_t item_length = format(text_ + length);
    if (column > 0 && column + item_length > kLineLength) [[unlikely]]
      return add_item(item_length);
    length_ = length + item_length;
  }
  void end_record();
  // Whether the text ends with a record's end: only after end_record(),
  // since a line end inside the text always goes before an item.
  bool ended() const;

  const char *text() const { return text_; }
  std::size_t length() const { return length_; }

private:
  char text_[kCapacity];
  std::size_t length_ = 0;
  // Where the line under way starts in text_, so that an item stores the
  // length alone. Once the text went out in the middle of a line, the
  // line starts before text_: the offset then wraps, as size_t does, and
  // the column, length_ - line_start_, wraps back.
  std::size_t line_start_ = 0;
};

} // namespace rt

#endif
