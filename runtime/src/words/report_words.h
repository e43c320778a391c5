// Every text that the run-time puts before a user, in one place: the
// reports' contexts and reasons, their state lines, the lines that say
// where a fault is and what to do, and the signals' one-line reports.
// What the system says of a failed call is its own (sys::error_reason).
#ifndef RUNTIME_REPORT_WORDS_H
#define RUNTIME_REPORT_WORDS_H

#include <cstddef>

#include "system/system.h"
#include "words/list_error.h"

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

// After an OPEN that found no input, a name in its folder that nearly
// matches: "note: the folder holds NAME" and what it is, then a help line
// that renames it, "help: " kRenameIt NAME " " WANTED kRenameAfter, or for
// a workbook kSaveWorkbookAsCsv WANTED. In order of preference.
enum class NearName { OtherCase, ExtensionMore, OtherExtension, NoExtension, Workbook };
const char *near_name_note(NearName kind);
inline constexpr char kFolderHolds[] = "the folder holds ";
extern const char kRenameIt[];
extern const char kRenameAfter[];
inline constexpr char kSaveWorkbookAsCsv[] =
    "save the sheet from its spreadsheet program as CSV, then rename that file to ";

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
  RowNumber,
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

// Words joined at compile time, so that a phrase two texts share is written
// once.
template <std::size_t kSize> struct Joined { char text[kSize]; };
template <std::size_t... kSizes> constexpr auto join(const char (&...parts)[kSizes]) {
  Joined<(kSizes + ...) - sizeof...(kSizes) + 1> joined{};
  std::size_t at = 0;
  auto add = [&](const char *part) {
    while (*part != '\0')
      joined.text[at++] = *part++;
  };
  (add(parts), ...);
  joined.text[at] = '\0';
  return joined;
}

// An index column or row names before the cells, as pandas and R write by
// default: before the count, or before each pair as its row number.
inline constexpr char kIndexPuts[] =
    "an index column or row names, which pandas and R write by default, put ";
inline constexpr auto kIndexPutsRowNumber = join(kIndexPuts, "a row number before its cells");
inline constexpr char kSaveWithoutIndex[] =
    "save the file without the index or row names (pandas: index=False; R: row.names = FALSE), ";
inline constexpr auto kWithoutRowNames =
    join(kSaveWithoutIndex, "so that each line begins with its first number");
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

// The last line of a failed READ's report.
inline constexpr char kRunTheChecker[] =
    "powers-check, run in this folder, shows every problem in the input and how powers reads "
    "each line\n";

// powers-check: how powers reads a file, and what it reads without a word.
namespace check {
inline constexpr char kProgram[] = "powers-check";
inline constexpr char kUsage[] = "Usage: powers-check [OPTION]... [FILE]\n";
inline constexpr char kTryHelp[] = "Try 'powers-check --help' for more information.\n";
inline constexpr char kUnknownOption[] = "unrecognized option '";
inline constexpr char kBadLimit[] = "invalid --limit: '";
inline constexpr char kExtraOperand[] = "extra operand '";
inline constexpr char kQuoteEnd[] = "'\n";
inline constexpr char kHelpText[] =
    "Read FILE (PotenciasEntrada.txt in the current directory by default) exactly\n"
    "as powers reads its input, and name every line that powers would read wrongly\n"
    "without a word, or fail on. With no finding it prints nothing. FILE - is the\n"
    "standard input.\n"
    "\n"
    "      --show       print each pair as powers reads it: its line, the base, the\n"
    "                   exponent and the record powers writes for it\n"
    "      --limit=N    show the first N findings of each kind (10), and how many\n"
    "                   more there are; 0 shows them all\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "Exit status: 0 when powers reads the file as it is laid out, 1 when there are\n"
    "warnings only, 2 when powers would fail on it, when it cannot be read, or for\n"
    "a wrong argument.\n";
inline constexpr char kVersionLicense[] =
    "Copyright (C) 2026 the powers and factorials authors\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

inline constexpr char kWarning[] = "warning: ";
inline constexpr char kError[] = "error: ";
// The first line of powers' report, after the first error.
inline constexpr char kPowersStops[] = "powers stops here, its report beginning \"";
inline constexpr char kFoundAfterFirst[] =
    "found after the first error, reading on at the next line; powers stops at the first";

// The items of a READ, by the statement.
inline constexpr char kTheCount[] = "the count";
inline constexpr char kTheBase[] = "the base";
inline constexpr char kTheExponent[] = "the exponent";

// A count of 0 or less while values follow.
inline constexpr char kCountIs[] = "the count is ";
inline constexpr char kCountNull[] =
    "the count is a null value (an empty first cell), which leaves it 0";
inline constexpr char kCountSlash[] = "a slash ends the first read before the count, which stays 0";
inline constexpr char kEmptyTable[] = ": powers reads no pair and writes an empty table, "
                                      "though values follow";
inline constexpr auto kCountIndexNote = join(kIndexPuts, "a cell before the count");
inline constexpr auto kCountIndexHelp = join(kSaveWithoutIndex, "with the count alone on line 1");
inline constexpr char kCountHelp[] = "put the number of pairs, alone, on line 1";

// A READ that leaves values on its last line.
inline constexpr char kReadTakes[] = " takes ";
inline constexpr char kAnd[] = " and ";
inline constexpr char kNoValue[] = " (none: a null)";
inline constexpr char kDropsRest[] = ", and drops the rest of its line, ";
inline constexpr char kDecimalCommaNote[] =
    " may be one number written with a decimal comma, which reads as two values";
// "0" may be the line's row number (pandas counts from 0, R from 1): ...
inline constexpr char kMayBeRowNumber[] = " may be the line's row number (pandas counts from 0, R "
                                          "from 1): ";
inline constexpr char kDecimalCommaHelp[] =
    "use a point as the decimal mark (the sheet's or the system's language, or the cells' "
    "number format), with commas, blanks or tabs between values";
inline constexpr char kThousandsCommaNote[] =
    " may be one number written with a thousands separator (or a decimal comma), which reads "
    "as two values";
inline constexpr char kNoSeparatorPointMark[] =
    "save the numbers with no thousands separator and a point as the decimal mark";
inline constexpr auto kThousandsCommaHelp =
    join(kNoSeparatorPointMark, " (the cells' number format, or the sheet's or the system's "
                                "language)");
inline constexpr char kExtraValuesNote[] =
    "powers takes the count alone from its line, and the base and the exponent from a pair's, "
    "and skips what follows them";
inline constexpr char kExtraValuesHelp[] =
    "remove what follows, or check that each line holds one pair, the base first";
inline constexpr char kDropsCopies[] = " drops ";
inline constexpr char kCopiesOf[] = " of the copies of ";
inline constexpr char kCopiesHelp[] =
    "a repeat factor's copies go to the items of its own read alone: write the values out";

// A null value, or a slash, that leaves a value as it was.
inline constexpr char kNullKeeps[] = ": a null value (an empty cell) keeps ";
inline constexpr char kSlashBefore[] = " ends at a slash before ";
inline constexpr char kWhichKeeps[] = ", which keeps ";
inline constexpr char kAt[] = " at ";
inline constexpr char kFromBefore[] = ", the value the read before left";
inline constexpr char kFromStart[] = ", its value before any read";
inline constexpr char kKeptHelp[] =
    "write a value in every cell: an empty cell (two commas together) or a slash keeps the "
    "value that the read before left";

// A READ that took values from more than one line.
inline constexpr char kFromThisLine[] = " from this line and ";
inline constexpr char kFromALaterOne[] = " from a later one";
inline constexpr char kTakesThisOne[] = " takes this value from a later line";
inline constexpr char kSpannedHelp[] =
    "if each line holds one pair, a value is missing from the first: give every pair its base "
    "and its exponent";

// Lines of values after the count's pairs.
inline constexpr char kPastTheCount[] = "values go on after the count's ";
inline constexpr char kReadsNone[] = ": powers reads none of them";
inline constexpr auto kPastTheCountPairs = join(" pairs", kReadsNone);
inline constexpr auto kOnePair = join(" pair", kReadsNone);
inline constexpr char kAfterTheLastPair[] = " values after the last pair that powers reads";
inline constexpr auto kMoreLines = join(" more lines hold", kAfterTheLastPair);
inline constexpr auto kOneMoreLine = join(" more line holds", kAfterTheLastPair);
inline constexpr char kPastTheCountHelp[] =
    "if they are pairs, make the count on line 1 the number of all of them, ";

// A base shaped like a number with a thousands separator.
inline constexpr char kReadsAs[] = " reads as ";
inline constexpr char kMayBeThousands[] =
    ", but may be a number with a point as its thousands separator (a guess: ";
inline constexpr char kGuessGerman[] = "a decimal comma follows it)";
inline constexpr char kGuessOthers[] =
    "every other base with a point has three digits after it, and some have no point)";
inline constexpr auto kThousandsHelp =
    join(kNoSeparatorPointMark, "; if the value shown is meant, nothing is wrong");

// What was left out past the limit: "FILE: note: N more findings like the one at line L".
inline constexpr char kMoreLike[] = " more like the one at line ";
inline constexpr char kMoreLikeUnplaced[] = " more like the one above";
inline constexpr char kLeftOut[] = " left out; --limit=0 shows them all\n";

// --show: "FILE:LINE: base B, exponent E, record "R"".
inline constexpr char kShowBase[] = "base ";
inline constexpr char kShowExponent[] = ", exponent ";
inline constexpr char kShowRecord[] = ", record \"";
} // namespace check

// A STOP's message: "STOP message".
inline constexpr char kStop[] = "STOP ";

// The one-line report of a signal the run-time catches.
const char *signal_report(sys::Signal signal);

} // namespace rt::words

#endif
