// Splits list-directed input into values, null values and slashes. It knows
// the lexical form of numbers, not their value: that is number_conversion's.
#ifndef RUNTIME_LIST_TOKENIZER_H
#define RUNTIME_LIST_TOKENIZER_H

#include <cstdint>

#include "input_stream.h"
#include "number_conversion.h"

namespace rt {

enum class ListError {
  None,
  EndOfFile,
  ReadFailed, // the stream's error() says why
  InvalidNumber,
  ExponentField,
  BadRepetitionCount,
  // From converting a value for an integer item.
  InvalidInteger,
  IntegerOutOfRange,
};

// The type of the item being read. An integer item stops at a decimal
// point or an exponent letter, whatever follows it.
enum class ItemType { Integer, Real };

struct ListItem {
  enum class Kind { Value, Null, Slash };
  Kind kind = Kind::Null;
  std::uint32_t repeat = 1; // copies the item stands for
  NumberText number;        // for a value
};

class ListTokenizer {
public:
  explicit ListTokenizer(InputStream &input) : input_(input) {}

  // The next item for an item of type, going on into later records as
  // needed. A value's trailing separator is consumed, but never its
  // record's end, so that a READ ends on the record of its last value.
  ListError next(ListItem &item, ItemType type);

  // Drops the rest of the current record, its end included. The end of the
  // file ends it too.
  ListError skip_rest_of_record();

private:
  InputStream &input_;
};

} // namespace rt

#endif
