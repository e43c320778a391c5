// One list-directed READ: items taken from the tokeniser, with repeat
// factors, null values and slashes applied, converted to the item's type.
#ifndef RUNTIME_LIST_INPUT_H
#define RUNTIME_LIST_INPUT_H

#include <cstdint>

#include "list_tokenizer.h"

namespace rt {

// How the fatal report names a READ's failure: "context: reason". An end
// of file or a failed read is named by the step of the READ that met it;
// read_error is the errno of a failed read.
struct FailureText {
  const char *context;
  const char *reason;
};
FailureText failure_text(ListError error, const char *step, int read_error);

class ListReader {
public:
  // Fails with EndOfFile when the READ before met the end of the input
  // while it skipped the rest of its record.
  ListError begin(InputStream &input);

  // An item that receives nothing (null value, after a slash) keeps its
  // value.
  ListError read_integer(std::int32_t &item);
  ListError read_real(float &item);

  // Drops the rest of the last record read.
  ListError end();

  // For a report: the items of this READ begun so far, the one under way
  // included.
  std::uint32_t item_number() const { return items_; }

private:
  // Whether the next item receives a value; false for a null or a slash.
  ListError take(bool for_integer, bool &has_value);

  InputStream *input_ = nullptr;
  bool stopped_ = false; // a slash ended the READ
  std::uint32_t items_ = 0;
  std::uint32_t copies_left_ = 0;
  // The last value or null read, converted for each item it goes to.
  ListItem item_;
};

} // namespace rt

#endif
