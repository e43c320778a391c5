#include "reader/list_input.h"

#include <cstddef>

namespace rt {

ListError ListReader::begin(InputStream &input) {
  // The two stores below are one (docs/performance.md, the shapes kept
  // for speed).
  static_assert(sizeof next_ == sizeof items_ &&
                    offsetof(ListReader, items_) == offsetof(ListReader, next_) + sizeof next_,
                "the next item's state and the count side by side, as wide");
  input_ = &input;
  next_ = Next::Plain;
  items_ = 0;
  return input.ended() ? ListError::EndOfFile : ListError::None;
}

ListError ListReader::take(bool for_integer, bool &has_value) {
  has_value = false;
  if (next_ == Next::Stopped) [[unlikely]]
    return ListError::None;
  if (next_ == Next::Plain) {
    // The item that reads a value decides whether its form is allowed;
    // copies of it go to later items of any type.
    ListError error =
        ListTokenizer(*input_).next(item_, for_integer ? ItemType::Integer : ItemType::Real);
    ++general_items_;
    if (item_.after_line_end >= 0 && items_ > 1 && spanned_.input == nullptr) [[unlikely]]
      note_spanned_lines(error);
    if (error != ListError::None) [[unlikely]]
      return error;
    if (item_.kind == ListItem::Kind::Slash) [[unlikely]] {
      next_ = Next::Stopped;
      return ListError::None;
    }
    copies_left_ = item_.repeat;
  }
  --copies_left_;
  next_ = copies_left_ == 0 ? Next::Plain : Next::Copy;
  has_value = item_.kind == ListItem::Kind::Value;
  return ListError::None;
}

void ListReader::note_spanned_lines(ListError error) {
  // A value, or one that failed, counts; a slash and the end do not.
  if (error == ListError::EndOfFile || error == ListError::ReadFailed)
    return;
  if (error == ListError::None && item_.kind == ListItem::Kind::Slash) {
    ++ended_by_a_later_slash_;
    return;
  }
  spanned_ = {input_, input_->record_start(), item_.after_line_end, ended_by_a_later_slash_};
}

// Out of line, with the tokeniser and the conversion inlined in it.
[[gnu::noinline, gnu::flatten]] ListReader::Outcome<std::int32_t>
ListReader::read_integer_in_general(std::int32_t item) {
  bool has_value;
  const ListError error = take(true, has_value);
  if (error != ListError::None || !has_value)
    return {error, item};
  // Braces evaluate in order: the cut before the item is read back.
  return {cut_to_int32(item_.number, item) ? ListError::None : ListError::IntegerOutOfRange, item};
}

[[gnu::noinline, gnu::flatten]] ListReader::Outcome<float>
ListReader::read_real_in_general(float item) {
  bool has_value;
  const ListError error = take(false, has_value);
  if (error == ListError::None && has_value)
    item = static_cast<float>(to_double(item_.number));
  return {error, item};
}

ListError ListReader::end() { return ListTokenizer(*input_).skip_rest_of_record(); }

} // namespace rt
