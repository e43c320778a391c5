// Splits list-directed input into values, null values and slashes, by the
// grammar of value_scan.h.
#ifndef RUNTIME_LIST_TOKENIZER_H
#define RUNTIME_LIST_TOKENIZER_H

#include "numbers/number_conversion.h"
#include "stream/input_stream.h"
#include "text/value_scan.h"

namespace rt {

class ListTokenizer {
public:
  explicit ListTokenizer(InputStream &input) : input_(input) {}

  // The next item for an item of type, going on into later records as
  // needed. A value's trailing separator is consumed, but never its
  // record's end, so that a READ ends on the record of its last value.
  ListError next(ListItem &item, ItemType type);

  // The same for a value in the stream's window: the short path, the same
  // grammar within its limits (value_scan.h). False, having taken nothing,
  // for anything else: a null, a slash, a repeat factor, a value that
  // meets the window's end or does not fit the limits, a value in a later
  // record, and every failure; next() then takes it. Inline, for the
  // statements to take it without a call.
  bool next_plain(NumberText &number, ItemType type) {
    value_scan::WindowCursor cursor(input_.window());
    ListItem item;
    if (!value_scan::scan_item(cursor, item, type).taken())
      return false;
    number.negative = item.number.negative;
    number.trailing_count = 0;
    number.leading = item.number.leading;
    number.scale = item.number.scale;
    input_.skip_to(cursor.position());
    return true;
  }

  // Drops the rest of the current record, its end included. The end of the
  // file ends it too. Most READs stop at their record's end, which the
  // short path takes inline.
  ListError skip_rest_of_record() {
    const char *const next = input_.window();
    if (*next == '\n') [[likely]] {
      input_.skip_to_record_start(next + 1);
      return ListError::None;
    }
    return skip_rest_of_record_in_general();
  }

private:
  ListError skip_rest_of_record_in_general();

  InputStream &input_;
};

} // namespace rt

#endif
