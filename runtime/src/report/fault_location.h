// Where in its input a READ failed, in the form editors jump to: found at
// the failure, from the input read again, so that reading counts nothing.
#ifndef RUNTIME_FAULT_LOCATION_H
#define RUNTIME_FAULT_LOCATION_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fatal/fatal.h"
#include "reader/spanned_read.h"
#include "stream/input_stream.h"
#include "words/list_error.h"

namespace rt {

struct InputFault {
  const InputStream *input;
  const char *file_name; // by its full path
  ListError error;
  long long read_number;     // READs begun on the unit; the first is 1
  std::uint32_t item_number; // items of the READ begun, the failed one included
  ReadStep step;
  long long value_start; // of the value that failed; -1 when none did
  bool changed;          // the file is not what was read: only the window is shown
  // The first READ on the input that took values from more than one line;
  // null where none did.
  const SpannedRead *spanned_read;
  bool any_spanned_read; // on any input
  // After the location, for a program that checks the input ("error: ");
  // null in powers' own report, which then ends with a help that names
  // that program.
  const char *severity = nullptr;
};

// The report's lines for fault, which must outlive the report.
ReportDetail fault_location_detail(const InputFault &fault);

// For a program that checks an input, its findings in the report's form:
// "FILE:LINE:COLUMN: MESSAGE", then the line with a caret under the byte
// at offset, or "FILE: MESSAGE" alone where the input cannot be read
// again there. Returns the line, or 0 where it is not known.
long long add_located(ReportText &report, const InputStream &input, const char *file_name,
                      long long offset, std::string_view message);
// Bytes as a report shows a value in quotes (Quoted::Value in fatal.h).
void add_shown(ReportText &report, std::string_view bytes);

// A value's first bytes in the input, up to its separator.
inline constexpr std::size_t kValueShown = 40;
struct ValueText {
  char bytes[kValueShown + 1];
  std::size_t length = 0; // beyond kValueShown: cut
  // As shown: kValueShown bytes at most.
  std::string_view shown() const { return {bytes, length < kValueShown ? length : kValueShown}; }
};
// False when the input cannot be read again at offset, which may be -1
// for none; text is then empty.
bool read_value(const InputStream &input, long long offset, ValueText &text);

// The lines of bytes in an input, found by reading it again from where
// the last call left off, for a program that locates them in order.
class LineFinder {
public:
  explicit LineFinder(const InputStream &input) : input_(input) {}
  // The 1-based line of the byte at offset, no earlier than the last
  // call's; 0 where the input cannot be read again so far.
  long long line_of(long long offset);

private:
  const InputStream &input_;
  long long offset_ = 0;
  long long line_ = 1;
};

} // namespace rt

#endif
