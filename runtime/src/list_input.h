// One list-directed READ: items taken from the tokeniser, with repeat
// factors, null values and slashes applied, converted to the item's type.
#ifndef RUNTIME_LIST_INPUT_H
#define RUNTIME_LIST_INPUT_H

#include <cstdint>

#include "list_tokenizer.h"
#include "spanned_read.h"

namespace rt {

class ListReader {
public:
  // Fails with EndOfFile when the READ before met the end of the input
  // while it skipped the rest of its record.
  ListError begin(InputStream &input);

  // An item that receives nothing (null value, after a slash) keeps its
  // value. The common shape takes the tokeniser's short path, inline in
  // the statements; the rest a call to the general one, whose registers
  // the short path then need not save.
  ListError read_integer(std::int32_t &item) {
    ++items_;
    NumberText number;
    if (takes_plain() && ListTokenizer(*input_).next_plain(number, ItemType::Integer)) [[likely]] {
      // Nine digits at most, which the short path takes: in range.
      const auto magnitude = static_cast<std::int32_t>(number.leading);
      item = number.negative ? -magnitude : magnitude;
      return ListError::None;
    }
    const Outcome<std::int32_t> outcome = read_integer_in_general(item);
    item = outcome.value;
    return outcome.error;
  }
  ListError read_real(float &item) {
    ++items_;
    NumberText number;
    if (takes_plain() && ListTokenizer(*input_).next_plain(number, ItemType::Real)) [[likely]] {
      // From its fields: the number stays in registers.
      item = static_cast<float>(to_double(number.negative, number.leading, number.scale));
      return ListError::None;
    }
    const Outcome<float> outcome = read_real_in_general(item);
    item = outcome.value;
    return outcome.error;
  }

  // Drops the rest of the last record read.
  ListError end();

  // For a report: the items of this READ begun so far, the one under way
  // included.
  std::uint32_t item_number() const { return items_; }
  // For a report: where the value that failed began in the input.
  long long value_start() const { return item_.start; }
  // Whether a READ has taken values from more than one line, on any
  // input, and the first that did; null where none on input did.
  bool has_spanned_lines() const { return spanned_.input != nullptr; }
  const SpannedRead *spanned_read(const InputStream &input) const {
    return spanned_.input == &input ? &spanned_ : nullptr;
  }
  // The input opened again: its READs count from 1.
  void forget_spanned_read(const InputStream &input) {
    if (spanned_.input == &input || spanned_.input == nullptr) {
      spanned_ = SpannedRead{};
      ended_by_a_later_slash_ = 0;
    }
  }

  // For a program that checks how an input is read, item by item, with
  // nothing added to the way of a value. What the next item takes: the
  // short path or the general one, a copy of the last value or null, or
  // nothing once a slash ended the READ.
  enum class Next : std::uint32_t { Plain, Copy, Stopped };
  Next next() const { return next_; }
  // Copies of the last value or null still to go to later items.
  std::uint32_t copies_left() const { return next_ == Next::Copy ? copies_left_ : 0; }
  // The last item that the general path took (a value, a null or a slash),
  // and how many it has taken: an item read while the count stays took
  // the short path, a value on one line.
  const ListItem &last_general_item() const { return item_; }
  std::uint64_t general_items() const { return general_items_; }

private:
  // Whether the next item may take the short path: no slash has ended the
  // READ, and no value has copies left. One word, which the general path
  // keeps, so that the short path tests it alone.
  bool takes_plain() const { return next_ == Next::Plain; }
  // The general path, which takes any item. Values in and out rather than
  // a reference, so that the short path's item stays in a register.
  template <typename Value> struct Outcome {
    ListError error;
    Value value;
  };
  Outcome<std::int32_t> read_integer_in_general(std::int32_t item);
  Outcome<float> read_real_in_general(float item);
  // Whether the next item receives a value; false for a null or a slash.
  ListError take(bool for_integer, bool &has_value);

  // On the general path alone: only there does an item cross a line end.
  void note_spanned_lines(ListError error);

  InputStream *input_ = nullptr;
  SpannedRead spanned_;
  long long ended_by_a_later_slash_ = 0; // READs so far, until one spans lines
  // As wide as the count beside it, so that begin() clears both in one
  // store.
  Next next_ = Next::Plain;
  std::uint32_t items_ = 0;
  std::uint32_t copies_left_ = 0; // while next_ is Copy
  // The last value or null read, converted for each item it goes to.
  ListItem item_;
  std::uint64_t general_items_ = 0;
};

} // namespace rt

#endif
