// The first READ on an input to take values from more than one line: what
// the reader notes of it, and what the report shows.
#ifndef RUNTIME_SPANNED_READ_H
#define RUNTIME_SPANNED_READ_H

#include "input_stream.h"

namespace rt {

// The first READ on an input to take values from more than one line that
// holds values (blank lines between do not count), for the report: in an
// input of one READ a line, the line where a value went missing.
// Its number is not kept, so that a READ's start stores nothing more: each
// READ before it took one line that holds more than blanks, or two where a
// slash on a later line ended it, and the report counts them.
struct SpannedRead {
  const InputStream *input = nullptr;   // null: none yet
  long long read_start = 0;             // offset where the READ began
  long long later_value = 0;            // offset of its first value from a later line
  long long ended_by_a_later_slash = 0; // READs before it
};

} // namespace rt

#endif
