#include "list_tokenizer.h"

namespace rt {

namespace {
constexpr int kEnd = InputStream::kEnd;
constexpr std::int32_t kMaxExponent = 99999999;

// A carriage return belongs to no value, so that CR LF ends a record.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool ends_value(int c) { return is_blank(c) || c == '\n' || c == ',' || c == '/' || c == kEnd; }

// Keeps the first kMaxDigits significant digits; later ones are dropped
// without rounding but still move the decimal point.
void add_digit(NumberText &number, int c, bool after_point) {
  if (number.digit_count < NumberText::kLeadingDigits) {
    // Leading zeros leave the integer at zero and are not counted.
    number.leading = number.leading * 10 + static_cast<unsigned>(c - '0');
    number.digit_count += number.leading != 0;
    if (after_point)
      --number.scale;
  } else if (number.digit_count < NumberText::kMaxDigits) {
    number.trailing[number.digit_count++ - NumberText::kLeadingDigits] = static_cast<char>(c);
    if (after_point)
      --number.scale;
  } else if (!after_point) {
    ++number.scale;
  }
}

// Adds the run of digits that starts with c; returns the byte after it.
// Forced inline: out of line it costs a tenth more instructions a pair.
[[gnu::always_inline]] inline int scan_digits(InputStream &input, int c, NumberText &number,
                                              bool after_point, bool &any_digit) {
  while (is_digit(c)) {
    any_digit = true;
    add_digit(number, c, after_point);
    c = input.get();
  }
  return c;
}

// The value of a repeat factor's digits, or UINT32_MAX if it is larger.
std::uint32_t factor_value(const NumberText &number) {
  if (number.digit_count + number.scale > 10)
    return UINT32_MAX;
  std::uint64_t value = number.leading;
  for (std::int64_t i = 0; i < number.scale; ++i)
    value *= 10;
  return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}
} // namespace

ListError ListTokenizer::failure_at_end() const {
  return input_.error() != 0 ? ListError::ReadFailed : ListError::EndOfFile;
}

ListError ListTokenizer::next(ListItem &item, ItemType type) {
  item = ListItem{};
  int c = input_.get();
  while (is_blank(c) || c == '\n')
    c = input_.get();
  switch (c) {
  case kEnd:
    return failure_at_end();
  case '/':
    item.kind = ListItem::Kind::Slash;
    return ListError::None;
  case ',':
    item.kind = ListItem::Kind::Null;
    return ListError::None;
  default:
    return scan_number(c, item, type);
  }
}

ListError ListTokenizer::scan_number(int c, ListItem &item, ItemType type) {
  NumberText &number = item.number;
  item.kind = ListItem::Kind::Value;

  // Leading digits are a repeat factor if a '*' follows them. Copies
  // beyond the READ's items are dropped, so a huge factor saturates.
  bool any_digit = false;
  c = scan_digits(input_, c, number, false, any_digit);
  bool had_factor = false;
  if (c == '*') [[unlikely]] {
    const std::uint32_t factor = factor_value(number);
    if (factor == 0)
      return ListError::BadRepetitionCount;
    had_factor = true;
    item.repeat = factor;
    number = NumberText{};
    any_digit = false;
    c = input_.get();
    if (ends_value(c)) {
      item.kind = ListItem::Kind::Null;
      return end_of_value(c);
    }
  }
  if (!any_digit) {
    if (c == '+' || c == '-') {
      number.negative = c == '-';
      c = input_.get();
    }
    c = scan_digits(input_, c, number, false, any_digit);
  }

  if (c == '.') {
    if (type == ItemType::Integer) [[unlikely]]
      return ListError::InvalidInteger;
    c = scan_digits(input_, input_.get(), number, true, any_digit);
  }
  // A factor is unsigned digits alone; a second '*' is no number at all.
  if (c == '*') [[unlikely]]
    return had_factor ? ListError::InvalidNumber : ListError::BadRepetitionCount;
  if (!any_digit) [[unlikely]]
    return ListError::InvalidNumber;

  if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
    if (type == ItemType::Integer) [[unlikely]]
      return ListError::InvalidInteger;
    c = input_.get();
    if (c == '+' || c == '-' || is_digit(c))
      return scan_exponent(c, number);
    return ListError::ExponentField;
  }
  if (c == '+' || c == '-')
    return scan_exponent(c, number);
  if (!ends_value(c)) [[unlikely]]
    return ListError::InvalidNumber;
  return end_of_value(c);
}

ListError ListTokenizer::scan_exponent(int c, NumberText &number) {
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = input_.get();
  }
  if (!is_digit(c))
    return ListError::ExponentField;
  std::int32_t exponent = 0;
  while (is_digit(c)) {
    exponent = exponent * 10 + (c - '0');
    if (exponent > kMaxExponent)
      return ListError::ExponentField;
    c = input_.get();
  }
  if (!ends_value(c)) [[unlikely]]
    return ListError::InvalidNumber;
  number.scale += negative ? -exponent : exponent;
  return end_of_value(c);
}

// After a value: blanks and one comma are its separator; a slash or the
// record's end is left for the next item or for the end of the READ.
ListError ListTokenizer::end_of_value(int c) {
  while (is_blank(c))
    c = input_.get();
  if (c == ',' || c == kEnd)
    return ListError::None;
  input_.unget();
  return ListError::None;
}

ListError ListTokenizer::skip_rest_of_record() {
  int c;
  do
    c = input_.get();
  while (c != '\n' && c != kEnd);
  return c == kEnd && input_.error() != 0 ? ListError::ReadFailed : ListError::None;
}

} // namespace rt
