/*
 * Turns the run-time's codes for read failures, input causes, similar file names and signals into
 * the fixed phrases its reports print. Constant tables, indexed by an enumerator's value, hold the
 * longer sets, and switches choose the rest. A failed READ's first line goes through failure_text,
 * which takes a row of the reader's table and fills its null fields from the step under way or the
 * system's error. Nothing here changes state or joins strings, so callers put the pieces together
 * themselves.
 */
#include "report_words.h"

namespace rt::words {

namespace {
// Shared by the three rows below whose value cannot be parsed as a number or a repeat count.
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
// Compares only the number of rows with the last enumerator's value: a forgotten row stops the
// build, but two swapped rows compile and give each error the other's words.
static_assert(sizeof kReaderErrors / sizeof kReaderErrors[0] ==
              static_cast<int>(ListError::IntegerOutOfRange) + 1);

// The one help text for all three UTF-16 rows, two found by their mark and one by a NUL in the
// value.
constexpr char kSaveAsUtf8[] =
    "save the file as CSV or text in UTF-8 or ANSI, not as \"Unicode\" (UTF-16)";

// In the order of InputCause.
constexpr CauseWords kCauses[] = {
    /* Utf8ByteOrderMark */
    {"the input begins with a UTF-8 byte order mark, the bytes EF BB BF, which some editors "
     "and spreadsheets put before the text",
     "save the file as CSV or text without a byte order mark"},
    /* Utf16LittleEndianMark */
    {"the input begins with the bytes FF FE, the byte order mark of UTF-16 text, in which "
     "each character takes two bytes",
     kSaveAsUtf8},
    /* Utf16BigEndianMark */
    {"the input begins with the bytes FE FF, the byte order mark of UTF-16 text, in which "
     "each character takes two bytes",
     kSaveAsUtf8},
    /* Utf16Nul */
    {"the value holds a NUL byte (00) beside an ASCII character, as UTF-16 text does, in "
     "which each character takes two bytes",
     kSaveAsUtf8},
    /* Semicolon */
    {"a semicolon (;) does not separate values here: a spreadsheet set to a decimal comma "
     "writes one between cells",
     "use a point as the decimal mark and blanks or commas between values"},
    /* Quotes */
    {"the value is in quotes (\"), as a spreadsheet writes a cell that holds text",
     "format the cells as numbers, or save the file without quotes"},
    /* HeaderRow */
    {"line 1 begins with a word where a number is due, as a header row of column names does",
     "remove the header row, so that the input begins with its first number"},
    /* NoBreakSpace */
    {"the value holds a no-break space, the bytes C2 A0, which a spreadsheet may write between "
     "groups of digits",
     "save the numbers without a thousands separator"},
    /* UnicodeMinus */
    {"the value holds the minus sign of Unicode, the bytes E2 88 92, which word processors "
     "write in place of the hyphen-minus (-)",
     "type the minus as the hyphen-minus (-)"},
    /* CarriageReturnsAlone */
    {"the input's lines end in a CR byte (0D) alone, as old Mac files do, so that it reads "
     "as one line",
     "save the file with Windows (CR LF) or Unix (LF) line ends"},
    /* ChangedWhileRead */
    {"the input changed during the run (its size or the time of its last change is not what "
     "it was), so that only what the run-time still holds of it is shown",
     "leave the input as it is while a run reads it, then run again"},
};
static_assert(sizeof kCauses / sizeof kCauses[0] ==
              static_cast<int>(InputCause::ChangedWhileRead) + 1);
} // namespace

// Has no default case, so a compiler that checks switches over enumerations can point out a step
// added without a name.
const char *step_name(ReadStep step) {
  switch (step) {
  case ReadStep::Start:
    return kReadStart;
  case ReadStep::ListIn:
    return "list in";
  case ReadStep::End:
    return "read end";
  }
  // Reached only by a value that is none of the enumerators; the result is thus never null, and
  // failure_text uses it unchecked.
  return kReadStart;
}

// The index is not checked, so error must be one of ListError's enumerators. The row is static,
// and the reference stays valid for the whole run.
const ReaderErrorWords &reader_error(ListError error) {
  return kReaderErrors[static_cast<int>(error)];
}

// Each null field is replaced on its own. EndOfFile during ListIn has a reason but no context,
// giving "list in" and "end of file"; ReadFailed at Start has neither, giving "read start" and the
// system's reason for read_error. InvalidNumber has both, so step and read_error go unused.
FailureText failure_text(ListError error, ReadStep step, int read_error) {
  const ReaderErrorWords &words = reader_error(error);
  return {words.context != nullptr ? words.context : step_name(step),
          words.reason != nullptr ? words.reason : sys::error_reason(read_error)};
}

const CauseWords &cause(InputCause cause) { return kCauses[static_cast<int>(cause)]; }

// Each phrase starts with a comma because it continues a line that already ends in the file's
// name.
const char *near_name_note(NearName kind) {
  switch (kind) {
  case NearName::OtherCase:
    return ", which differs only in letter case: file names here tell cases apart";
  case NearName::ExtensionMore:
#ifdef _WIN32
    return ", the name with a second extension, which Explorer hides while its \"File name "
           "extensions\" setting is off";
#else
    return ", the name with a second extension";
#endif
  case NearName::OtherExtension:
    return ", the name with another extension";
  case NearName::NoExtension:
    return ", the name without its extension";
  case NearName::Workbook:
    // Leaves the switch for the workbook phrase below, which a value outside the enumeration would
    // get too.
    break;
  }
  return ", a spreadsheet's workbook, which is not text";
}

#ifdef _WIN32
// Ends in a blank so that the file names can follow directly; both platform branches define the
// same two names, so code using them needs no test of its own.
const char kRenameIt[] = "rename it: ren ";
const char kRenameAfter[] = " (in cmd or PowerShell), or in Explorer once \"File name "
                            "extensions\" is on in its View menu";
#else
const char kRenameIt[] = "rename it: mv ";
const char kRenameAfter[] = "";
#endif

// The handler on_signal calls this while a signal is being handled, so it only picks a string
// literal, without allocating or formatting. Each text carries its own line end, since on_signal
// writes it as it is.
const char *signal_report(sys::Signal signal) {
  switch (signal) {
  case sys::Signal::FloatingPoint:
    return "Floating Exception\n";
  case sys::Signal::Abort:
    return "IOT Trap\n";
  case sys::Signal::Interrupt:
    return "Interrupt\n";
  case sys::Signal::Terminate:
    // Terminate shares the last return with any value not listed, so on_signal always has a text
    // to write.
    break;
  }
  return "Killed\n";
}

} // namespace rt::words
