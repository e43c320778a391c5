// What a list-directed READ can fail with, and the step of the READ that
// met it: the reader's, the report's and the words' common ground.
#ifndef RUNTIME_LIST_ERROR_H
#define RUNTIME_LIST_ERROR_H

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

// A READ's start, its items, and the skip of its record's rest at its end.
enum class ReadStep { Start, ListIn, End };

} // namespace rt

#endif
