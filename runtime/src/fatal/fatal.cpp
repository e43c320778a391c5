/*
 * Builds the report of a failed operation in one static buffer, writes it on standard error,
 * closes the open files and ends the process. Each fatal function leads to report_and_end, which
 * draws on the statement state, the unit table handed over earlier and the caller's detail. The
 * flag fatal_in_progress is raised before the buffer is touched; while it is up, a second failure
 * or a signal ends the run instead of starting another report. ReportText bounds what is added, so
 * callers append without checking for room.
 */
#include "fatal/fatal.h"

#include <csignal>
#include <cstring>

#include "state/statement_state.h"
#include "system/system.h"
#include "words/report_words.h"

namespace rt {

namespace {
// Its pointers are null until set_unit_table is called, so each use tests them first: a failure
// before that is reported without the unit's line, and closes nothing.
UnitTable unit_table;
CrashHandler crash_handler = nullptr;
// Read by the signal handlers.
volatile std::sig_atomic_t fatal_in_progress = false;
// Static: a run under a small stack limit gets its report, not a crash.
constinit ReportText report_text;

[[noreturn]] void abort_quietly() {
  // abort() raises SIGABRT, whose handler would add a trap report. The
  // report has said all there is: the end leaves no dump of a crash.
  sys::restore_default_action(sys::Signal::Abort);
  sys::abort_without_dump();
}

} // namespace

// While full_ is false, length_ stays at or below 8188, so room cannot wrap below zero. With 8180
// bytes held, room is 8: a part of 8 fits, one of 9 is cut to 8 and the mark fills the buffer to
// 8192. No null is put at the end, so readers must go by length().
void ReportText::add(const char *part, std::size_t part_length) {
  if (full_)
    return;
  // The last bytes are kept for the cut's mark.
  const std::size_t room = sizeof text_ - (sizeof kCut - 1) - length_;
  full_ = part_length > room;
  if (full_)
    part_length = room;
  std::memcpy(text_ + length_, part, part_length);
  length_ += part_length;
  if (full_) {
    std::memcpy(text_ + length_, kCut, sizeof kCut - 1);
    length_ += sizeof kCut - 1;
  }
}

namespace {
// In UTF-8 each byte after a character's first has the top bits 10: of C3 A9, only A9 matches.
bool continues_a_character(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }
std::size_t name_width(char c) { return shown_width(static_cast<unsigned char>(c), Quoted::Name); }
} // namespace

void ReportText::add_name(const char *name) {
  const std::size_t length = std::strlen(name);
  std::size_t width = 0;
  // Stops once the width passes kNameShown, so a very long name is not measured to its end.
  for (std::size_t i = 0; i < length && width <= kNameShown; ++i)
    width += name_width(name[i]);
  std::size_t head = length;
  std::size_t tail = 0;
  if (width > kNameShown) {
    // As many bytes at either side as fit, shown, beside the "...";
    // neither side of the cut splits a UTF-8 character.
    constexpr std::size_t kHeadRoom = (kNameShown - 3) / 2;
    // Of 1024, the dots take 3, the head 510 and the tail 511.
    constexpr std::size_t kTailRoom = kNameShown - 3 - kHeadRoom;
    head = 0;
    // Needs no test against length: the whole name shows wider than 1024, so the room runs out
    // first, and for the same reason head and tail cannot overlap.
    for (width = 0; width + name_width(name[head]) <= kHeadRoom; ++head)
      width += name_width(name[head]);
    // name[head] is the first byte left out; if it continues a character, the head holds that
    // character's start and must give it up.
    while (head > 0 && continues_a_character(name[head]))
      --head;
    for (width = 0; width + name_width(name[length - 1 - tail]) <= kTailRoom; ++tail)
      width += name_width(name[length - 1 - tail]);
    // Here the tail's own first byte is tested: a continuation byte has lost its start to the cut.
    while (tail > 0 && continues_a_character(name[length - tail]))
      --tail;
  }
  for (std::size_t i = 0; i < head; ++i)
    add_shown_byte(*this, static_cast<unsigned char>(name[i]), Quoted::Name);
  if (tail == 0 && head == length)
    return;
  add("...");
  for (std::size_t i = length - tail; i < length; ++i)
    add_shown_byte(*this, static_cast<unsigned char>(name[i]), Quoted::Name);
}

void ReportText::add(const char *part) { add(part, std::strlen(part)); }

void ReportText::add(long long number) {
  // By hand: printf's frames take kilobytes of a stack that may be small.
  char digits[24];
  std::size_t start = sizeof digits;
  // Negated as unsigned, so that the lowest long long, which has no positive counterpart, gives
  // 2^63 rather than an overflow.
  unsigned long long magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                            : static_cast<unsigned long long>(number);
  // Fills digits from the back, and runs once even for 0, which so gets its one digit.
  do {
    digits[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0)
    digits[--start] = '-';
  add(digits + start, sizeof digits - start);
}

void set_unit_table(UnitTable table) { unit_table = table; }

void set_crash_handler(CrashHandler handler) { crash_handler = handler; }

namespace {
[[noreturn]] void report_and_end(const char *context, const char *reason, int take_back_error,
                                 ReportDetail detail) {
  // Reached a second time when the closing below fails, or when a step of making the report itself
  // does; the buffer may be half filled, so only a fixed text is written.
  if (fatal_in_progress) {
    sys::write_error_text(words::kFatalTwice);
    abort_quietly();
  }
  fatal_in_progress = true;

  const StatementState &state = statement_state();
  ReportText &report = report_text;
  report.clear();
  report.add(context);
  report.add(": ");
  report.add(reason);
  report.add("\n");
  if (take_back_error != 0) {
    report.add(words::kTakeBack);
    report.add(sys::error_reason(take_back_error));
    report.add("\n");
  }
  const char *name = nullptr;
  // A unit number outside the table gets no state line at all; a unit in it without a name gets
  // kUnnamed.
  if (unit_table.describe != nullptr && unit_table.describe(state.unit, &name)) {
    report.add(words::kApparentState);
    report.add(static_cast<long long>(state.unit));
    report.add(name != nullptr ? words::kNamed : words::kUnnamed);
    if (name != nullptr)
      report.add_name(name);
    report.add("\n");
  }
  if (state.last != StatementState::Kind::None) {
    report.add(words::kLastFormat);
    report.add(state.last == StatementState::Kind::Read ? words::kLatelyReading
                                                        : words::kLatelyWriting);
    report.add(words::kTransferKinds);
  }
  if (detail.add_lines != nullptr)
    detail.add_lines(report, detail.subject);
  // Written before the closing, so that a failure to close cannot lose the report.
  sys::write_error_text(report.text(), report.length());

  int close_error = unit_table.close_all != nullptr ? unit_table.close_all() : 0;
  // The flag is still up, so this call ends in the branch at the top and does not close again.
  if (close_error != 0)
    fatal_system(words::kClose, close_error);

  if (crash_handler != nullptr) {
    // A handler that jumps out leaves the process running; with the flag down, the next failure
    // gets a full report of its own.
    fatal_in_progress = false;
    crash_handler(report.text(), report.length());
  }
  // Still in progress: a signal from here on ends the run as this does.
  abort_quietly();
}
} // namespace

// A close error is dropped here: the run is ending and no further report can be made.
void end_any_report_under_way() {
  if (!fatal_in_progress)
    return;
  if (unit_table.close_all != nullptr)
    unit_table.close_all();
  abort_quietly();
}

void fatal(const char *context, const char *reason, ReportDetail detail) {
  report_and_end(context, reason, 0, detail);
}

void fatal_system(const char *context, int error, ReportDetail detail) {
  fatal(context, sys::error_reason(error), detail);
}

void fatal_write(const char *context, int error, int take_back_error, ReportDetail detail) {
  report_and_end(context, sys::error_reason(error), take_back_error, detail);
}

void fatal(const char *context, const char *reason) { fatal(context, reason, ReportDetail{}); }

void fatal_system(const char *context, int error) { fatal_system(context, error, ReportDetail{}); }

} // namespace rt
