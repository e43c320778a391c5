// Every text that the run-time puts before a user, in one place: the
// reports' contexts and reasons, their state lines, the lines that say
// where a fault is and what to do, and the signals' one-line reports.
// What the system says of a failed call is its own (sys::error_reason).
#ifndef RUNTIME_REPORT_WORDS_H
#define RUNTIME_REPORT_WORDS_H

#include "list_error.h"
#include "system.h"

namespace rt::words {

// A report's first line is "context: reason".
inline constexpr char kOpen[] = "open";
inline constexpr char kClose[] = "close";
inline constexpr char kReadStart[] = "read start";
inline constexpr char kWriteStart[] = "write start";
inline constexpr char kListOut[] = "list out";
inline constexpr char kWriteEnd[] = "write end";
inline constexpr char kItemTransfer[] = "do_lio";

inline constexpr char kIllegalUnit[] = "illegal unit number";
inline constexpr char kNotConnected[] = "unit not connected";
inline constexpr char kNotForReading[] = "unit not open for reading";
inline constexpr char kNotForWriting[] = "unit not open for writing";
inline constexpr char kBadStatus[] = "status must be OLD or NEW";
inline constexpr char kNewFileExists[] = "'new' file exists";
inline constexpr char kUnsupportedItem[] = "unsupported item type";

// The name of the step, the context of an end of file or a failed read.
const char *step_name(ReadStep step);

// A reader's failure as the report words it.
struct ReaderErrorWords {
  const char *context; // null: the step's name
  const char *reason;  // null: the system's reason for the failed read
  // After the value's text, for an error in a value; null for the others.
  const char *what_is_wrong;
};
const ReaderErrorWords &reader_error(ListError error);

// The first line of a READ's failure: "context: reason". read_error is
// the errno of a failed read.
struct FailureText {
  const char *context;
  const char *reason;
};
FailureText failure_text(ListError error, ReadStep step, int read_error);

// The state lines, after the first.
inline constexpr char kApparentState[] = "apparent state: unit ";
inline constexpr char kNamed[] = " named ";
inline constexpr char kUnnamed[] = " (unnamed)";
inline constexpr char kLastFormat[] = "last format: list io\n";
inline constexpr char kLatelyReading[] = "lately reading";
inline constexpr char kLatelyWriting[] = "lately writing";
inline constexpr char kTransferKinds[] = " sequential formatted external IO\n";
// The part of a record that could not be taken back: "take back: REASON".
inline constexpr char kTakeBack[] = "take back: ";
inline constexpr char kFatalTwice[] = "(libf2c f__fatal already called, aborting.)\n";

// After a failed OPEN, the file by its full path and what to do.
inline constexpr char kOutputInTheWay[] =
    ": an earlier output is in the way: move or remove it, then run again\n";
inline constexpr char kCannotRead[] = ": cannot open it for reading\n";
inline constexpr char kCannotCreate[] = ": cannot create it\n";

// After a failed WRITE or close: "NAME: N whole records written before the
// failure".
inline constexpr char kWholeRecord[] = " whole record";
inline constexpr char kWholeRecords[] = " whole records";
inline constexpr char kWrittenBefore[] = " written before the failure\n";

// Where a READ failed.
inline constexpr char kUnnamedFile[] = "(unnamed)";
inline constexpr char kRead[] = "read ";
inline constexpr char kItem[] = ", item ";
inline constexpr char kMetTheEnd[] = " met the end of the input after ";
inline constexpr char kReadNoFurther[] = " could read no further after ";
inline constexpr char kOneItem[] = " item";
inline constexpr char kItems[] = " items";
inline constexpr char kInputEmpty[] = "; the input is empty";
inline constexpr char kNoByteRead[] = "; no byte could be read";
inline constexpr char kBeganAtTheEnd[] = "; it began at the end, after line ";
inline constexpr char kBeganAfterLine[] = "; it began after line ";
inline constexpr char kBeganOnLine[] = "; it began on line ";
inline constexpr char kTheValue[] = "the value ";
inline constexpr char kNotReadAgain[] = " (the input cannot be read again to show it)\n";

// What editors and spreadsheets put in a file that a READ then fails on,
// as its bytes show it: a "note: " line that says what the bytes are, and
// a "help: " line that says what to do, after the location. In the order
// a report names them: a header row first, whatever else its line shows.
enum class InputCause {
  HeaderRow,
  HeaderRowOverIndex,
  Utf8ByteOrderMark,
  Utf16LittleEndianMark,
  Utf16BigEndianMark,
  Utf16Nul,
  Semicolon,
  QuotedDecimalComma,
  QuotedThousands,
  QuotedCommaBeforeThreeDigits,
  QuotedRowName,
  Quotes,
  NoBreakSpace,
  NoBreakSpaceByte,
  UnicodeMinus,
  CtrlZ,
  CarriageReturnsAlone,
  // Not of the bytes: the file is not the version the first read found.
  ChangedWhileRead,
};
struct CauseWords {
  const char *note;
  const char *help;
};
const CauseWords &cause(InputCause cause);
inline constexpr char kNote[] = "note: ";
inline constexpr char kHelp[] = "help: ";

// "FILE:L2:COLUMN: note: read R, the first to take values from more than
// one line, began on line L1 and took this value from line L2", its line
// and caret, and the help. Without a place: "FILE: note: a read took
// ...".
inline constexpr char kSpannedFirst[] = ", the first to take values from more than one line, "
                                        "began on line ";
inline constexpr char kSpannedLater[] = " and took this value from line ";
inline constexpr char kSpannedUnplaced[] =
    "a read took values from more than one line (the input cannot be read again to show "
    "which)\n";
inline constexpr char kSpannedHelp[] =
    "if each line holds the values of one read, a value is missing from line ";
// At an end of the input where no READ did so.
inline constexpr char kNoneSpanned[] =
    "no read took values from more than one line, so no line lacks a value";
inline constexpr char kNoneSpannedHelp[] =
    "if a count at the input's start says how many lines follow, check it";
// "FILE:L: note: read R took K items from line L, and the input ends
// before its item K+1", its line with a caret at its end, and the help.
inline constexpr char kTook[] = " took ";
inline constexpr char kTookFromLine[] = " from line ";
inline constexpr char kEndsBeforeItem[] = ", and the input ends before its item ";
inline constexpr char kGiveLine[] = "give line ";
inline constexpr char kTheValueItLacks[] =
    " the value it lacks (a spreadsheet writes an empty cell as nothing)";
// Windows: "FILE:L:C: note: ..." where a Ctrl+Z ended the input.
inline constexpr char kEndedAtCtrlZ[] =
    "the byte 1A (Ctrl+Z) here ends the input, as Windows reads a text file, so that nothing "
    "after it is read";
inline constexpr char kEndedAtCtrlZHelp[] =
    "remove the Ctrl+Z, which old tools and \"copy /a\" put at the end of a file, so that the "
    "lines after it are read";

// A STOP's message: "STOP message".
inline constexpr char kStop[] = "STOP ";

// The one-line report of a signal the run-time catches.
const char *signal_report(sys::Signal signal);

} // namespace rt::words

#endif
