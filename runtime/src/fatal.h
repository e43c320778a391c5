// The one way the run-time ends a process on a failed I/O operation.
#ifndef RUNTIME_FATAL_H
#define RUNTIME_FATAL_H

#include <cstddef>

namespace rt {

// What the report and the closing need of the unit table, which lies above
// this layer: start-up hands them over.
struct UnitTable {
  // False for a number outside the table; else sets name, null when the
  // unit has none.
  bool (*describe)(int unit, const char **name) = nullptr;
  // Closes every file the run-time opened; returns the first close error.
  int (*close_all)() = nullptr;
};
void set_unit_table(UnitTable table);

// How a report shows the bytes of an input. A byte outside printable
// ASCII as \xHH, so that a byte order mark or a no-break space shows, and a
// backslash as \\, so that a backslash always begins an escape; in a
// value's quotes (Value) a quote as \", so that none ends them, and on the
// line under a caret (Line), which is in no quotes, as it is. A name: its
// control bytes alone as \xHH, so that a path keeps its letters and
// backslashes, yet none of its bytes ends a report's line or reaches a
// terminal as a control.
enum class Quoted { Value, Line, Name };
constexpr bool shown_as_hex(unsigned char c, Quoted as) {
  return c < 0x20 || c == 0x7f || (as != Quoted::Name && c >= 0x80);
}
constexpr bool shown_after_backslash(unsigned char c, Quoted as) {
  return as != Quoted::Name && (c == '\\' || (c == '"' && as == Quoted::Value));
}
constexpr std::size_t shown_width(unsigned char c, Quoted as) {
  return shown_as_hex(c, as) ? 4 : shown_after_backslash(c, as) ? 2 : 1;
}
// Adds c as shown to out, which has add(bytes, length) and add_char(c).
template <typename Text> void add_shown_byte(Text &out, unsigned char c, Quoted as) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (shown_as_hex(c, as)) {
    const char escape[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]};
    out.add(escape, sizeof escape);
  } else if (shown_after_backslash(c, as)) {
    const char escape[] = {'\\', static_cast<char>(c)};
    out.add(escape, sizeof escape);
  } else {
    out.add_char(static_cast<char>(c));
  }
}

// A fixed buffer, so that the fatal path allocates nothing; the report's
// own is static, off a stack that may be small. A file's name
// or path, the one part of a report without a bound, goes in through
// add_name, which shortens it; the rest is bounded, and fits. Should a
// report still not fit, it ends in "..." and a line end where it stops.
class ReportText {
public:
  void add(const char *part, std::size_t part_length);
  void add(const char *part);
  void add(long long number);
  void add_char(char c) { add(&c, 1); }
  // Shown as a name (Quoted::Name); one whose shown form is longer than
  // kNameShown bytes keeps its start and its end, where a path has the
  // file's own name, with "..." for the middle.
  void add_name(const char *name);
  void clear() {
    length_ = 0;
    full_ = false;
  }
  const char *text() const { return text_; }
  std::size_t length() const { return length_; }

  static constexpr std::size_t kNameShown = 1024;

private:
  static constexpr char kCut[] = "...\n";
  // Room for the longest report: two names at their longest and the
  // bounded rest.
  char text_[8192] = {};
  std::size_t length_ = 0;
  bool full_ = false;
};

// Lines that follow the state and say where the fault is, added by whoever
// knows it.
struct ReportDetail {
  void (*add_lines)(ReportText &report, const void *subject) = nullptr;
  const void *subject = nullptr;
};

// Writes "context: reason", the state and the detail's lines on standard
// error, closes every open file and aborts. A failure while closing aborts
// at once.
[[noreturn]] void fatal(const char *context, const char *reason, ReportDetail detail);
[[noreturn]] void fatal_system(const char *context, int error, ReportDetail detail);
// fatal_system for a failed write. A take_back_error other than 0 says why
// the part of a record that went out could not be taken back: a second
// line, "take back: REASON".
[[noreturn]] void fatal_write(const char *context, int error, int take_back_error,
                              ReportDetail detail);
// Without a detail: calls as small as they can be, in the inlined paths.
[[noreturn]] void fatal(const char *context, const char *reason);
[[noreturn]] void fatal_system(const char *context, int error);

// For a signal's handler: a signal that comes while a report is being made
// or written, which may wait for ever on a full pipe, ends the run at once,
// with the files closed and the report's abnormal end, however much of the
// report went out. Nothing otherwise. Async-signal-safe.
void end_any_report_under_way();

// Runs, after the report and the closing, in place of abort; it must not
// return (a test may longjmp out of it; the run-time is built without
// exceptions, so nothing may be thrown through it). Null restores abort.
using CrashHandler = void (*)(const char *report, std::size_t length);
void set_crash_handler(CrashHandler handler);

} // namespace rt

#endif
