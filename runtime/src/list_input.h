// One list-directed READ: items taken from the tokeniser, with repeat
// factors, null values and slashes applied, converted to the item's type.
#ifndef RUNTIME_LIST_INPUT_H
#define RUNTIME_LIST_INPUT_H

#include <cstdint>

#include "list_tokenizer.h"

namespace rt {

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

private:
  // Whether the next item receives a value; false for a null or a slash.
  ListError take(bool for_integer, bool &has_value);

  InputStream *input_ = nullptr;
  bool stopped_ = false; // a slash ended the READ
  std::uint32_t copies_left_ = 0;
  bool copies_are_null_ = false;
  double value_ = 0.0;
};

} // namespace rt

#endif
