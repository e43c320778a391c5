#include "report_words.h"

namespace rt::words {

namespace {
constexpr char kListInput[] = "incomprehensible list input";

// In the order of ListError.
constexpr ReaderErrorWords kReaderErrors[] = {
    /* None */ {nullptr, "no failure", nullptr},
    /* EndOfFile */ {nullptr, "end of file", nullptr},
    /* ReadFailed */ {nullptr, nullptr, nullptr},
    /* InvalidNumber */ {"invalid number", kListInput, "is not a number"},
    /* ExponentField */
    {"exponent field", kListInput, "has an exponent part without digits or beyond 99999999"},
    /* BadRepetitionCount */
    {"bad repetition count", kListInput,
     "has a bad repeat factor: it must be an unsigned integer of 1 or more"},
    /* InvalidInteger */
    {"invalid integer", "read unexpected character",
     "is not an integer: it has a decimal point or an exponent letter"},
    /* IntegerOutOfRange */
    {"invalid integer", "value out of the 32-bit range", "is outside the 32-bit integer range"},
};
static_assert(sizeof kReaderErrors / sizeof kReaderErrors[0] ==
              static_cast<int>(ListError::IntegerOutOfRange) + 1);
} // namespace

const char *step_name(ReadStep step) {
  switch (step) {
  case ReadStep::Start:
    return kReadStart;
  case ReadStep::ListIn:
    return "list in";
  case ReadStep::End:
    return "read end";
  }
  return kReadStart;
}

const ReaderErrorWords &reader_error(ListError error) {
  return kReaderErrors[static_cast<int>(error)];
}

FailureText failure_text(ListError error, ReadStep step, int read_error) {
  const ReaderErrorWords &words = reader_error(error);
  return {words.context != nullptr ? words.context : step_name(step),
          words.reason != nullptr ? words.reason : sys::error_reason(read_error)};
}

const char *signal_report(sys::Signal signal) {
  switch (signal) {
  case sys::Signal::FloatingPoint:
    return "Floating Exception\n";
  case sys::Signal::Abort:
    return "IOT Trap\n";
  case sys::Signal::Interrupt:
    return "Interrupt\n";
  case sys::Signal::Terminate:
    break;
  }
  return "Killed\n";
}

} // namespace rt::words
